// EXR outputs: a render's rows of pixel values into an EXR's channels, as the output itself or beside it.
#pragma once

#include "snapshot/ExrFile.h"
#include "tool/ImageWriters.h"

#include <string>
#include <vector>

// One row of values as the EXR's pixels.
void toExrRow(const PixelLayout& layout, const int* values, int width, ExrPixel* pixels);

bool writeExr(const ImageToWrite& image, std::string& error);
// Linear colour, the gradients read between their entries, and the escape
// data the request's channels hold.
void exrNeeds(const RenderRequest& request, PixelLayout& layout);
// What an EXR beside another format's file adds: linear colour and the
// data of its channels, in the colours the other format reads.
void exrBesideNeeds(const RenderRequest& request, PixelLayout& layout);

// Rows converted as they come and handed to an EXR writer a band at a
// time: OpenEXR compresses a band's blocks on all the request's threads,
// but one row at a time would keep them on one.
class ExrRows {
public:
    ExrRows(const RenderRequest& request, const PixelLayout& layout, std::string fileName);

    // Takes the band's buffer here, where a failure can be told: put() may
    // run in another encoder's row callback, which may not throw.
    bool start(std::FILE* out, const RenderRequest& request, const std::string& view);
    bool put(const int* values);
    bool finish();
    const std::string& error() const { return failure; }

private:
    ExrRows(const RenderRequest& request, const PixelLayout& layout, int threads,
            std::string fileName);

    bool flush();
    bool failed();

    ExrWriter writer;
    PixelLayout layout;
    int width, bandRows;
    int buffered = 0; // rows in `pixels` not yet handed over
    std::vector<ExrPixel> pixels;
    std::string name, why, failure;
};

// The rows passed on as a writer asks for them, each written to an EXR on
// the way: a keyframe's EXR beside its PNG, of the same pixels.
class RowsWithExr final : public ImageRows {
public:
    RowsWithExr(ImageRows& passedOn, ExrRows& exrBeside) : rows(passedOn), exr(exrBeside) {}

    bool allocate() override { return rows.allocate(); }
    const int* row(int r) override {
        const int* values = rows.row(r);
        return values && exr.put(values) ? values : nullptr;
    }
    // The EXR's failure first: the rows' is empty when the EXR stopped them.
    const std::string& error() const override {
        return exr.error().empty() ? rows.error() : exr.error();
    }

private:
    ImageRows& rows;
    ExrRows& exr;
};
