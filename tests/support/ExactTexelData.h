// A texel's colouring data computed in MPFR at full precision: the oracle for the engines'
// TexelData.
#pragma once

#include "fractal/colouring/TexelData.h"
#include "tests/support/ExactEscape.h"

#include <string>
#include <vector>

// Where an orbit starts, as exact decimal text: the point z_0, the constant
// each step adds (the point itself for the Mandelbrot set, the Julia
// constant for a Julia set) and the width of a texel in the plane, which
// the distance estimate is measured in.
struct ExactStart {
    std::string x, y;
    std::string cx, cy;
    std::string texelWidth;
    bool julia = false;
};

// The start of texel (column, row) of `view`, mapped as exactEscape maps it,
// its numbers written with `bits` bits.
ExactStart exactStartOf(const ExactView& view, double column, double row, long bits);

// The same for a plain view's texel whose point and constant the caller has
// rounded to doubles as the point evaluator does.
ExactStart exactStartOf(double x, double y, bool julia, double cx, double cy, double texelWidth);

// What a colouring reads of a texel, by the rules TexelData states, with
// every step and every logarithm taken in MPFR and only the results rounded
// to double. bailoutCount is where the engines' own bailout stops the
// iteration (as exactEscape counts); count goes on from there to the first
// iterate past largeRadius, ignoring the limit as the continuation does.
// Of a texel that stays inside only the count, the limit + 1, is set.
struct ExactTexelData {
    bool escaped = false;
    long long bailoutCount = 0;
    long long count = 0;
    double fraction = 0.0;                     // 1 - log2(ln|z| / ln largeRadius)
    double distance = 0.0;                     // 2 |z| ln|z| / |dz/dz_0 or dz/dc|, in texels
    double directionX = 0.0, directionY = 0.0; // z / dz as a unit vector
    double phase = 0.0;                        // arg z in turns, [0, 1)

    double continuous() const { return static_cast<double>(count) + fraction; }
};

ExactTexelData exactTexelData(const ExactStart& start, long long maxIterations, long bits,
                              int bailout = 4);

// The same for many texels at once, spread over the processor's cores: the
// deep locations' orbits take a second each.
std::vector<ExactTexelData> exactTexelData(const std::vector<ExactStart>& starts,
                                           long long maxIterations, long bits, int bailout = 4);

// The engine's data of one texel against the oracle's, every field that
// `needs` asks for, within the tolerances its definition explains; failures
// name `where`. The texel must be well conditioned: see exactCompares.
void expectLikeExact(const std::string& where, const TexelData& got, const ExactTexelData& want,
                     Needs needs);

// Whether a texel is far enough from the set's boundary (by the exact
// distance estimate) that the engines' own rounding of its position cannot
// move its data beyond the tolerances: inside texels always are.
bool exactCompares(const ExactTexelData& want);
