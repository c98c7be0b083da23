// A view whose numbers are exact decimal text: any depth, nothing rounded before a computation needs it.
#pragma once

#include "fractal/numbers/FloatExp.h"
#include "fractal/View.h"
#include "fractal/colouring/ColourStyle.h"

#include <string>

// What the user asked for, digit for digit. The extent is either a width or
// a zoom Z (the grid's height spans 4 / Z, as deep-zoom location files give
// it); the other field is empty. Every number must pass isDecimalNumber, and
// the extent isPositiveDecimal.
struct PreciseView {
    std::string centerX = "-0.5", centerY = "0.000001";
    std::string viewWidth = "4";
    std::string zoom;
    bool juliaMode = false;
    std::string juliaX = "0", juliaY = "0";
    int colourMode = static_cast<int>(ColourMode::oddEvenBy4);
    int paletteIndex = 1;
    ColourStyle style;             // a named colouring, where it replaces the palette modes
    long long fixedIterations = 0; // 0: the limit follows the width
    int iterationScale = 160;
    int bailout = 4;
};

// Every digit of a double, as decimal text: a view's number as doubles hold
// it, exactly.
std::string exactDecimal(double value);

// The view's scale on a grid, as far as doubles cannot hold it.
struct PreciseScale {
    FloatExp width;    // of the whole grid
    FloatExp step;     // one texel: width / columns, which is also height / rows
    double log10Width; // for the iteration limit
};

PreciseScale preciseScale(const PreciseView& view, GridSize grid);

// The narrowest view the deep engine draws, as a power of ten: deeper, the
// texels' scale would leave the range its extended-range numbers are
// checked for. Both sets alike: a Julia set's critical orbit gives it the
// same rebasing as the Mandelbrot set.
constexpr double deepestLog10Width = -100000.0;

// The same view in doubles, each number rounded once to the nearest double:
// what the point evaluator draws.
View plainView(const PreciseView& view, GridSize grid);

// The centre's size: its larger coordinate as a double, or 1 if that is
// smaller. Texels are measured against it.
double centreMagnitude(const PreciseView& view);

// The deep engine takes over where a texel is narrower than 2^-switchStepBits
// of the centre's size (its larger coordinate, or 1 if that is smaller):
// below about 1.5e-8 wide on a 1024-texel grid about the set. Measured with
// bench/SwitchWidth.cpp against the exact computation: above this the plain
// evaluator's counts disagree on at most one sampled texel in two hundred,
// scattered; from two to four times narrower on, disagreement grows with
// every halving, to tens of percent by 1e-13.
constexpr int switchStepBits = 36;

// Whether the point evaluator can no longer draw this view exactly, so the
// deep engine must: see the rule in the definition.
bool needsDeepEngine(const PreciseView& view, GridSize grid);

// The largest iteration limit a request may ask for.
constexpr long long maxIterationLimit = 1000000000;

// The fixed limit, or the point evaluator's limit from the width; below the
// switch the same formula without its cap of 4096 (iterationScale per
// decade: 8000 at 1e-50), at most maxIterationLimit.
long long iterationLimitFor(const PreciseView& view, GridSize grid);

// The MPFR precision that the centre's orbit needs: the bits of a texel
// below the centre's scale, those of every digit the centre and the Julia
// constant are given with, and a margin for the iteration's own rounding.
long referencePrecision(const PreciseView& view, GridSize grid);
