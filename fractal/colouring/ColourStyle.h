// How a picture is coloured by the colouring stage: which colouring, its gradient and settings, as a user chooses them.
#pragma once

#include <string>

// How the continuous count mu maps to a gradient position: frac(ln(mu) *
// density + offset), which keeps colours steady as counts grow by a factor
// along a dive, or frac(mu * density + offset).
enum class Stretch { logarithmic, linear };

// The user's settings, kept apart from what is derived from a picture (the
// automatic density, the gradient's table: ColourContext). A default style
// names no colouring: the palette modes colour the picture.
struct ColourStyle {
    std::string colouring; // a name from the colourings' table; empty: the palette modes
    std::string gradient;  // a built-in gradient's name or a file's path; empty: the default
    Stretch stretch = Stretch::logarithmic;
    double density = 0.0;         // gradient cycles per unit (of ln mu, or of mu); 0: automatic
    double offset = 0.0;          // in gradient cycles
    double lightAngle = 135.0;    // degrees counter-clockwise from the picture's right: top left
    double lightElevation = 45.0; // degrees above the picture's plane
    unsigned char interior[3] = {0, 0, 0}; // sRGB of the points that do not escape

    bool staged() const { return !colouring.empty(); }
    bool automaticDensity() const { return !(density > 0.0); }

    bool operator==(const ColourStyle& o) const {
        return colouring == o.colouring && gradient == o.gradient && stretch == o.stretch &&
               density == o.density && offset == o.offset && lightAngle == o.lightAngle &&
               lightElevation == o.lightElevation && interior[0] == o.interior[0] &&
               interior[1] == o.interior[1] && interior[2] == o.interior[2];
    }
    bool operator!=(const ColourStyle& o) const { return !(*this == o); }
};
