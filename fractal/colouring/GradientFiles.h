// Gradients from files, in the formats of their table, and the built-in ones.
#pragma once

#include "fractal/colouring/Gradient.h"

#include <string>
#include <string_view>
#include <vector>

// How a format's text becomes a gradient named `name`: false on failure,
// with `error` as "line N: what", or just "what" for a fault of the whole
// text (no colours at all), and `out` as it was.
using GradientReader = bool (*)(std::string_view text, const std::string& name, Gradient& out,
                                std::string& error);

// One format of gradient files, defined beside its reader. A file is known
// by the extension of its name alone, whatever it holds, so that a damaged
// file is refused in its own format's words.
struct GradientFormat {
    const char* extension; // lower case, without the dot; null: every other file
    const char* summary;   // what the renderer's help says of it, in the list of them
    GradientReader read;
};

// Every format in the order the help names them, the one of every other
// file last (GradientFormatList.cpp).
const std::vector<const GradientFormat*>& gradientFormats();

// The format a file's name says.
const GradientFormat& gradientFormatOf(const std::string& path);

// The .kfr format, whose files are locations too.
extern const GradientFormat kfrColoursFormat;

// Parses a gradient from its text. On failure false, with a one-line
// `error` of the form "line N: what is wrong" (no line for a fault of the
// whole text, such as no colours at all).
bool parseGradient(const std::string& text, const GradientFormat& format, const std::string& name,
                   Gradient& out, std::string& error);

// Reads and parses the file. On failure false, with a one-line `error`
// naming the file and, where there is one, the line: "FILE:N: what".
bool readGradientFile(const std::string& path, Gradient& out, std::string& error);

// The built-in gradients, by name; the first is the default.
const std::vector<std::string>& builtinGradientNames();
bool builtinGradient(const std::string& name, Gradient& out);

// A built-in gradient's name, else a file's path.
bool loadGradient(const std::string& nameOrPath, Gradient& out, std::string& error);
