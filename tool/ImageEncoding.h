// A render's rows of pixel values into the file its output's name asks for, by that format's writer.
#pragma once

#include "fractal/PictureColours.h"
#include "tool/ImageRows.h"
#include "tool/PixelValues.h"
#include "tool/RenderRequest.h"

#include <cstdio>
#include <string>

// What the request's outputs need of each pixel, as their formats'
// writers say: linear colour for samples to average, and whatever the
// output and an EXR beside it ask for; the compact form when nothing does.
PixelLayout layoutFor(const RenderRequest& request);

// Encodes the request's image from `rows` into the opened `out`, by the
// writer of its output's format; `title` names the file (a PNG's Title
// text) and `view` is the View text. The rows go to `exrBeside` too, if
// given, as the EXR of request.exrBeside. False with a one-line `error`.
bool encodeImage(const RenderRequest& request, std::FILE* out, ImageRows& rows,
                 const PictureColours& colours, const std::string& title, const std::string& view,
                 std::string& error, std::FILE* exrBeside = nullptr);
