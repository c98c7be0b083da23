// A render's rows of pixel values into the file its output's name asks for: an 8- or 16-bit PNG, or an EXR.
#pragma once

#include "fractal/colouring/PictureColours.h"
#include "snapshot/ExrFile.h"
#include "tool/ImageRows.h"
#include "tool/PixelValues.h"
#include "tool/RenderRequest.h"

#include <cstdio>
#include <string>

// What the request's outputs need of each pixel: the compact form for a
// plain 8-bit PNG, linear colour for samples to average or more than 8
// bits, and the escape data for an EXR's data channels.
PixelLayout layoutFor(const RenderRequest& request);

// One row of values as a file takes it.
void toPngRow8(const PictureColours& colours, const PixelLayout& layout, const int* values,
               int width, unsigned char* rgb);
void toPngRow16(const PixelLayout& layout, const int* values, int width, unsigned char* rgb);
void toExrRow(const PixelLayout& layout, const int* values, int width, ExrPixel* pixels);

// Encodes the request's image from `rows` into the opened `out`, as its
// output's kind; `title` names the PNG (its Title text) and `view` is the
// View text. A PNG's rows go to `exrBeside` too, if given, as the EXR of
// request.exrBeside. False with a one-line `error`.
bool encodeImage(const RenderRequest& request, std::FILE* out, ImageRows& rows,
                 const PictureColours& colours, const std::string& title,
                 const std::string& view, std::string& error,
                 std::FILE* exrBeside = nullptr);
