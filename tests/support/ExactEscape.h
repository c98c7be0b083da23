// The escape of one texel computed in MPFR at full precision: the oracle for deep views.
#pragma once

#include <string>

// A view given as exact decimal text, laid over a grid of columns x rows:
// texel (c, r) stands for (centerX - width / 2 + c * width / columns,
// centerY - height / 2 + r * height / rows), height = width * rows /
// columns, as the point evaluator maps it, but without rounding.
struct ExactView {
    std::string centerX, centerY, viewWidth;
    int columns = 1024, rows = 1024;
    bool julia = false;
    std::string juliaX = "0", juliaY = "0";
};

// How the iteration of a point ended, by the evaluator's own rules: it
// starts at z = c (Julia: z = the point, c the constant), counts n for each
// z <- z^2 + c, is inside once n passes the limit, and escapes at the first
// n with |z|^2 >= bailout; r2 is that |z|^2, rounded to double.
struct ExactEscape {
    bool escaped;
    long long n;
    double r2;
};

// The texel at (column, row), which may be fractional, iterated with
// `precisionBits` bits of mantissa throughout.
ExactEscape exactEscape(const ExactView& view, double column, double row, long long maxIterations,
                        long precisionBits, int bailout = 4);

// The distance estimate of an escaping texel in texels: 2 |z| ln|z| / |dz/dp|
// for the escaping iterate z and its derivative by the texel's point p,
// divided by a texel's width. HUGE_VAL when the texel does not escape.
double exactDistance(const ExactView& view, double column, double row, long long maxIterations,
                     long precisionBits, int bailout = 4);

// The bits a view needs: those of its narrowest texel below the centre's
// leading digit (twice as many for a Julia set, whose orbits square their
// offsets where they pass the critical point), those of every digit the
// centre is given with, and a margin for the iteration's own rounding.
long precisionFor(const ExactView& view);
