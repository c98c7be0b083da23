// What to render and where: the tool's settings after option parsing.
#pragma once

#include "fractal/precise/PreciseView.h"
#include "snapshot/ExrFile.h"
#include "tool/OutputFormats.h"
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
    int supersample = 1;             // samples a pixel along each side
    int pngDepth = 8;                // bits a channel of a PNG output: 8 or 16
    ExrChannels exrChannels = allExrChannels;
    int threads = 0; // 0: one per core
    std::string output = "fractal.png";
    std::string indexesPath;   // empty: no index dump
    std::string exrBeside;     // an EXR of the same pixels too (a keyframe's); empty: none
    VideoRequest video;        // a zoom video down to the view, if wanted()
    bool findMinibrot = false; // the nearest minibrot's location instead of a picture
    std::string locationOut;   // where that location goes; empty: standard output

    // The grid the engines evaluate: the image's pixels, or its samples
    // where each pixel takes several. The view spans it as it spans the
    // image, so every computation that follows from the view (the switch
    // to the deep engine, the iteration limit, the texels' places) is the
    // one a picture of the samples' size would have.
    GridSize grid() const { return GridSize{width * supersample, height * supersample}; }
    bool deep() const { return needsDeepEngine(view, grid()); }
    // The output's format, from its name; a name that asks for none is a
    // device or a FIFO (the options take no other), which streams.
    const OutputFormat& outputFormat() const;
    // The output as messages name it.
    std::string outputName() const;
};

// The output name that stands for standard output.
constexpr char standardOutputName[] = "-";

// The largest side libpng writes without raising its limits.
constexpr int maxImageSide = 1000000;
constexpr int maxThreads = 256;
constexpr int maxSupersample = 16;
