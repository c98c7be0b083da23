// A deep-zoom location as its file states it: centre and zoom as exact decimal text.
#pragma once

#include "fractal/colouring/ColourStyle.h"

#include <string>

// The file is lines of `key = value`: `real`, `imag` and `zoom` are
// required; `iterations`, `mode` (0 to 7), `palette` (0 to 2) and `julia`
// (the constant as RE,IM, for a view of its Julia set) and the colour
// style's keys (StyleText.h: colouring, gradient, ...) are optional; `#`
// starts a comment line, blank lines are ignored. The numbers stay text,
// digit for digit, so that no precision is lost before a high-precision
// computation takes them: zoom Z means that the image height spans 4 / Z of
// the plane about the centre (real, imag).
struct Location {
    std::string real, imag, zoom;

    long long iterations = 0; // 0: not given
    int mode = -1, palette = -1; // -1: not given
    bool julia = false;
    std::string juliaReal, juliaImag;
    std::string width; // instead of the zoom, where a picture's View text gives its width
};

// The colour style a location file gives, as far as it gives one.
struct LocationStyle {
    ColourStyle style;
    unsigned fields = 0; // the style's fields the file gives (StyleText.h)
};

// Whether `text` is a plain decimal number: an optional sign, digits with
// at most one decimal point (at least one digit), and an optional exponent
// (`e` or `E`, an optional sign, up to 9 digits). No spaces, no hexadecimal,
// no infinity or NaN.
bool isDecimalNumber(const std::string& text);

// Whether `text` is a decimal number above zero (some digit is not 0, and
// there is no minus sign).
bool isPositiveDecimal(const std::string& text);

// Reads a location from the file's text. On failure returns false with a
// one-line reason in `error` (naming the line where there is one).
bool parseLocation(const std::string& text, Location& location, std::string& error);
// The same, with the style's keys into `style` (checked, but dropped, by
// the form above).
bool parseLocation(const std::string& text, Location& location, LocationStyle& style,
                   std::string& error);

// The file's text for `location`: its given fields, each on a line of its
// own, after `comment` as comment lines (one per line of it, if any).
// parseLocation reads it back to the same location.
std::string locationText(const Location& location, const std::string& comment);
// The same with the style's fields last, where it names a colouring.
std::string locationText(const Location& location, const ColourStyle& style,
                         const std::string& comment);
