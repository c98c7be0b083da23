// The continuation of an escaped texel past the engines' bailout, shared by both engines.
#pragma once

#include "fractal/colouring/TexelData.h"

// Where a texel stood at its first iterate past the engine's bailout, in
// doubles (|z| is about 2 there, so any depth fits): what a few more plain
// steps start from. The derivative d(z)/d(texel), in texels, is
// (dx, dy) 2^dExponent; dAdd is what each step adds to it over the same
// scale (one texel for the Mandelbrot set, nothing for a Julia set).
struct EscapeEnd {
    long long n = 0;
    bool escaped = false;
    double zx = 0.0, zy = 0.0;
    double cx = 0.0, cy = 0.0; // what each step adds to z: c, or the Julia constant
    double dx = 0.0, dy = 0.0, dAdd = 0.0;
    int dExponent = 0;
};

// The texel's data: steps z <- z^2 + c (and d <- 2 z d + dAdd where the
// derivative is needed) until |z| passes largeRadius, then what `needs`
// asks for. Inside texels carry the count alone.
TexelData texelDataOf(const EscapeEnd& end, Needs needs);
