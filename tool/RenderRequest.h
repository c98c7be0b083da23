// What to render and where: the tool's settings after option parsing.
#pragma once

#include "fractal/precise/PreciseView.h"
#include "tool/video/VideoRequest.h"

#include <string>

// Defaults are the viewer's: its start view, colouring mode and palette,
// and its iteration limit for the width unless --iterations fixes one. The
// view's numbers are the exact text given, so that a deep view keeps every
// digit; above the switch to the deep engine they are rounded to doubles
// once, as they always were.
struct RenderRequest {
    PreciseView view;
    int width = 1024, height = 1024; // output pixels
    int threads = 0;                 // 0: one per core
    std::string output = "fractal.png";
    std::string indexesPath;   // empty: no index dump
    VideoRequest video;        // a zoom video down to the view, if wanted()
    bool findMinibrot = false; // the nearest minibrot's location instead of a picture
    std::string locationOut;   // where that location goes; empty: standard output

    GridSize grid() const { return GridSize{width, height}; }
    bool deep() const { return needsDeepEngine(view, grid()); }
};

// The output name that stands for standard output.
constexpr char standardOutputName[] = "-";

// The largest side libpng writes without raising its limits.
constexpr int maxImageSide = 1000000;
constexpr int maxThreads = 256;
