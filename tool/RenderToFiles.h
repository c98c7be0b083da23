// One render from request to finished files.
#pragma once

#include "fractal/PictureColours.h"
#include "fractal/deep/DeepReference.h"
#include "tool/BandPipeline.h"
#include "tool/ImageRows.h"
#include "tool/Progress.h"
#include "tool/RenderRequest.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// Orbits a deep render may take instead of computing its own; null: none.
using SharedOrbits = std::shared_ptr<const DeepReference>;

// Renders `request` to its PNG (and index dump), reporting failures and the
// elapsed time on standard error. Returns the process exit status: 0, or 1
// when anything failed, in which case no output file is left behind.
int renderToFiles(const RenderRequest& request);

// The rows of the request's image for its outputs, once they are open: the
// index dump's file (null when none asked for). Null with a one-line error
// when they cannot be had.
using RowsMaker = std::function<std::unique_ptr<ImageRows>(IndexDump dump, std::string& error)>;

// How the view's pixels are coloured: its palette, or its colour style
// with the gradient loaded; false with a one-line `error` when the style's
// gradient cannot be loaded.
bool coloursFor(const PreciseView& view, PictureColours& colours, std::string& error);

// The automatic density of `colours`' style where it has one, from the
// lattice of the image's pixels (their middle samples where a pixel has
// several), so that a picture keeps its colours whatever its samples.
void resolveDensity(PictureColours& colours, TexelDataEvaluator& engine,
                    const RenderRequest& request);

// Opens the request's outputs, encodes the rows `makeRows` gives (coloured
// by `colours` where they are palette indexes) and puts the files in
// place; false with a one-line `error`, and nothing left behind, when any
// of it fails.
bool writeImageFiles(const RenderRequest& request, const PictureColours& colours,
                     const RowsMaker& makeRows, std::string& error);

// The same without the report: false with a one-line `error`, and no
// output file left behind. A deep view takes its orbits from `orbits` where
// it can. `engineName`, if given, receives the threads and engine that drew.
bool renderImageFiles(const RenderRequest& request, const SharedOrbits& orbits, Progress& progress,
                      std::string& error, std::string* engineName = nullptr);

// Renders `request` as a PNG into the open stream `png` instead of its
// output, which only names the image (its Title); no index dump. False with
// a one-line `error`.
bool renderImageTo(std::FILE* png, const RenderRequest& request, const SharedOrbits& orbits,
                   Progress& progress, std::string& error);
