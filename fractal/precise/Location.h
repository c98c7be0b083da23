// A deep-zoom location as its file states it: centre and zoom as exact decimal text.
#pragma once

#include "fractal/precise/PreciseView.h"
#include "fractal/precise/ViewFields.h"

#include <string>

// The file is lines of `key = value`: `real`, `imag` and `zoom` are
// required; `iterations`, `mode` (0 to 7), `palette` (0 to 2) and `julia`
// (the constant as RE,IM, for a view of its Julia set) and the colour
// style's keys (StyleText.h: colouring, gradient, ...) are optional; `#`
// starts a comment line, blank lines are ignored. The numbers stay text,
// digit for digit, so that no precision is lost before a high-precision
// computation takes them: zoom Z means that the image height spans 4 / Z of
// the plane about the centre (real, imag).
//
// A location is a view and which of its fields the source states; the
// others keep PreciseView's defaults and mean nothing. Its extent is a zoom
// (the width empty) or, where a picture's View text gives one, a width (the
// zoom empty), as the view's is.
struct Location {
    PreciseView view;
    ViewFields given;
};

// Every field, the whole style with them: a source that states a whole view.
ViewFields everyViewField();

// The fields the location states, other than those of `keep` (which a
// higher source, such as the command line, states itself), copied into
// `view`. A colour mode kept without a colouring kept stands over the
// location's colouring, as a mode given alone asks for the palette modes.
void layLocation(const Location& location, const ViewFields& keep, PreciseView& view);

// Whether `text` is a plain decimal number: an optional sign, digits with
// at most one decimal point (at least one digit), and an optional exponent
// (`e` or `E`, an optional sign, up to 9 digits). No spaces, no hexadecimal,
// no infinity or NaN.
bool isDecimalNumber(const std::string& text);

// Whether `text` is a decimal number above zero (some digit is not 0, and
// there is no minus sign).
bool isPositiveDecimal(const std::string& text);

// Reads a location from the file's text, the style's keys with it. On
// failure returns false with a one-line reason in `error` (naming the line
// where there is one).
bool parseLocation(const std::string& text, Location& location, std::string& error);

// The file's text for `location`: its centre and zoom, then the other
// fields it gives, each on a line of its own, the style's last where it
// names a colouring; after `comment` as comment lines (one per line of it,
// if any). parseLocation reads it back to the same location.
std::string locationText(const Location& location, const std::string& comment);
