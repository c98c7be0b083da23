// The gradient formats that list colours or stops: GIMP palettes, the Colors of .kfr files, and our own stop list.
#pragma once

#include "fractal/colouring/Gradient.h"

#include <string>
#include <string_view>
#include <vector>

// Each is false on failure, with `error` as "line N: what", or just "what"
// for a fault of the whole text (no colours at all).

// .gpl: "GIMP Palette", then optional "Name:" and "Columns:" lines, '#'
// comments, blank lines and "R G B [name]" lines of 0 to 255.
bool parseGimpPalette(std::string_view text, std::vector<SrgbColour>& colours, std::string& error);

// .kfr: `Key: value` lines, of which only Colors counts: integers 0 to 255
// separated by commas, three to a colour.
bool parseKfrColours(std::string_view text, std::vector<SrgbColour>& colours, std::string& error);

// Our own text, a stop a line:
//
//     ; an ember glow       a comment: blank lines too
//     0     #200400         POSITION #rrggbb
//     0.3   255 96 0        POSITION R G B, integers 0 to 255
//     0.6   #ffe0a0
//
// POSITION is a decimal number from 0 to below 1, the stops in any order;
// the gradient is cyclic, so the last stop blends on into the first. Two
// stops at one position make a hard edge, the first listed on its left.
// Comments begin with ';' so that '#' always starts a colour. There is no
// name line: a file's gradient is named after the file.
bool parseStopList(std::string_view text, std::vector<ColourStop>& stops, std::string& error);

// Stop k of n at k / n.
std::vector<ColourStop> evenlySpaced(const std::vector<SrgbColour>& colours);

// A palette's colours as a gradient: evenly spaced stops that blend.
Gradient blendedColours(const std::string& name, const std::vector<SrgbColour>& colours);

// A colour of three bytes.
SrgbColour colourOfBytes(int red, int green, int blue);
