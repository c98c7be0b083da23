// OKLab, a perceptual colour space (Ottosson, 2020), from and to linear sRGB.
#pragma once

#include "fractal/colouring/Colour.h"

// Lightness L (0 black, 1 white) and the two opponent axes a (green to
// red) and b (blue to yellow); equal distances look about equally different,
// so gradients interpolate here.
struct OkLab {
    double lightness = 0.0, a = 0.0, b = 0.0;
};

OkLab toOkLab(const LinearColour& c);
// Unclamped: a point between two displayable colours may lie a little
// outside the sRGB gamut.
LinearColour fromOkLab(const OkLab& c);

// The point a fraction t of the way from `from` to `to`.
OkLab mixed(const OkLab& from, const OkLab& to, double t);
