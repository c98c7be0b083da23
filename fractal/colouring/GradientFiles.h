// Gradients from files (GIMP gradients and palettes, .kfr colours, our own stop list) and the built-in ones.
#pragma once

#include "fractal/colouring/Gradient.h"

#include <string>
#include <vector>

enum class GradientFormat {
    gimpGradient, // .ggr
    gimpPalette,  // .gpl
    kfrColours,   // .kfr: its Colors line
    stops,        // anything else: our own text, a stop a line
};

// The format a file's name says.
GradientFormat gradientFormatOf(const std::string& path);

// Parses a gradient from its text. On failure false, with a one-line
// `error` of the form "line N: what is wrong" (no line for a fault of the
// whole text, such as no colours at all).
bool parseGradient(const std::string& text, GradientFormat format, const std::string& name,
                   Gradient& out, std::string& error);

// Reads and parses the file. On failure false, with a one-line `error`
// naming the file and, where there is one, the line: "FILE:N: what".
bool readGradientFile(const std::string& path, Gradient& out, std::string& error);

// The built-in gradients, by name; the first is the default.
const std::vector<std::string>& builtinGradientNames();
bool builtinGradient(const std::string& name, Gradient& out);

// A built-in gradient's name, else a file's path.
bool loadGradient(const std::string& nameOrPath, Gradient& out, std::string& error);
