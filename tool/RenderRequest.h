// What to render and where: the tool's settings after option parsing.
#pragma once

#include <string>

// Defaults are the viewer's: its start view, colouring mode and palette.
struct RenderRequest {
    double centerX = -0.5;
    double centerY = 0.000001; // just off the real axis, as in the viewer
    double viewWidth = 4.0;
    bool julia = false;
    double juliaX = 0.0, juliaY = 0.0;
    int colourMode = 5;
    int paletteIndex = 1;
    int width = 1024, height = 1024; // output pixels
    int iterations = 0;              // 0: the viewer's rule from viewWidth
    int threads = 0;                 // 0: one per core
    std::string output = "fractal.png";
    std::string indexesPath; // empty: no index dump
};

// The output name that stands for standard output.
constexpr char standardOutputName[] = "-";

// The largest side libpng writes without raising its limits.
constexpr int maxImageSide = 1000000;
constexpr int maxThreads = 256;
