// What to render and where: the tool's settings after option parsing.
#pragma once

#include "fractal/View.h"

#include <string>

// Defaults are the viewer's: its start view, colouring mode and palette,
// and its iteration limit for the width unless --iterations fixes one.
struct RenderRequest {
    View view;
    int width = 1024, height = 1024; // output pixels
    int threads = 0;                 // 0: one per core
    std::string output = "fractal.png";
    std::string indexesPath; // empty: no index dump
};

// The output name that stands for standard output.
constexpr char standardOutputName[] = "-";

// The largest side libpng writes without raising its limits.
constexpr int maxImageSide = 1000000;
constexpr int maxThreads = 256;
