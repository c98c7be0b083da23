// What a format's writer is handed, and the table that finds each output format's writer.
#pragma once

#include "fractal/PictureColours.h"
#include "tool/ImageRows.h"
#include "tool/PixelValues.h"
#include "tool/RenderRequest.h"

#include <cstdio>
#include <string>
#include <vector>

// One image on its way into its file. The rows are allocated and made in
// `layout`; the writer asks for each once, in order.
struct ImageToWrite {
    const RenderRequest& request;
    std::FILE* out; // opened by the caller, who closes it
    ImageRows& rows;
    const PictureColours& colours;
    PixelLayout layout;
    const std::string& title; // the file's own name, for a format that records it
    const std::string& view;  // the View text
};

// The render layer's half of an output format's row (tool/OutputFormats.h):
// the command line links none of the writers, so that the viewer's does not.
struct ImageWriter {
    const char* extension; // the OutputFormat's it writes
    // The whole image into image.out; false with a one-line `error`.
    bool (*write)(const ImageToWrite& image, std::string& error);
    // What the format's pixels need of the layout beyond its samples.
    void (*needs)(const RenderRequest& request, PixelLayout& layout);
};

const std::vector<ImageWriter>& imageWriters();
// The writer of `format`. Every format has one: a format without is a
// fault of the tables, a std::logic_error.
const ImageWriter& writerOf(const OutputFormat& format);
