// Reads a location from the community's .kfr parameter files: `Key: value` lines, of which the view's few count.
#pragma once

#include "fractal/precise/Location.h"

#include <string>

// Whether the text reads as a .kfr rather than as one of our location
// files: its first line that holds anything (other than one of our `#`
// comments) is `Key: value`, a name of letters, digits and underscores
// before a colon, where ours would have `key = value`.
bool looksLikeKfr(const std::string& text);

// What a .kfr gives of a view: Re and Im (the centre), Zoom (the image's
// height spans 4 / Zoom, as our `zoom`), Iterations (the limit), and
// whether it lists Colors, the key colours of its gradient. FractalType
// must be 0 (the Mandelbrot set) and Power 2 where they are given: another
// formula at the same numbers would be another picture. Every other key,
// and any line that is not a key, is ignored. False with a one-line
// `error`: "line N: why", or "no Re, Im: ..." naming each of Re, Im and
// Zoom that is missing.
struct KfrLocation {
    Location location;
    bool colours = false;
};
bool parseKfrLocation(const std::string& text, KfrLocation& out, std::string& error);
