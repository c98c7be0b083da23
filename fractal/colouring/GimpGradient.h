// GIMP's gradient files (.ggr): segments that tile [0, 1], each with its own blend, evaluated by GIMP's rules.
#pragma once

#include "fractal/colouring/Colour.h"

#include <string>
#include <string_view>
#include <vector>

// How the factor from a segment's left colour (0) to its right one (1)
// grows across it; the file's numbers 0 to 5.
enum class SegmentBlend { linear, curved, sine, sphereIncreasing, sphereDecreasing, step };

// The colour space the segment mixes in; the file's numbers 0 to 2. The
// HSV ones turn the hue towards higher (counter-clockwise) or lower
// (clockwise) hues, however far that is.
enum class SegmentColouring { rgb, hsvCounterClockwise, hsvClockwise };

struct GimpSegment {
    double left = 0.0, middle = 0.5, right = 1.0;
    SrgbColour leftColour, rightColour;
    SegmentBlend blend = SegmentBlend::linear;
    SegmentColouring colouring = SegmentColouring::rgb;
};

// The segments in order; each begins where the one before ends.
struct GimpGradient {
    std::vector<GimpSegment> segments;

    // The colour at x, held to [0, 1]. Where two segments meet, the left one's.
    SrgbColour colourAt(double x) const;
};

// On failure false, with `error` as "line N: what".
bool parseGimpGradient(std::string_view text, GimpGradient& out, std::string& error);
