// The orbit of one point at full precision, kept as doubles: what every texel of a deep view is measured against.
#pragma once

#include "fractal/numbers/FloatExp.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

// Where an orbit starts and what it adds at each step, as exact decimal
// text: Z_0 = start, Z_{k+1} = Z_k^2 + constant. The Mandelbrot set's
// reference starts at 0 with the view's centre as constant; a Julia set's
// starts at the centre with the Julia constant, and its critical orbit at 0.
struct OrbitSeed {
    std::string startX = "0", startY = "0";
    std::string constantX, constantY;
};

// Z_k rounded to double once, real and imaginary parts side by side (the
// lanes of the deep evaluator read both with one load). Where a value lies
// below the double range (|Z_k| under 2^-1000, as near a periodic point of
// a deep view), the rounded double is kept as well as the value in
// extended range.
struct ReferenceOrbit {
    std::vector<double> values;                         // re_0, im_0, re_1, im_1, ...
    std::vector<std::pair<long long, ComplexExp>> tiny; // by index, ascending
    // Where |Z_k|^2 lies within bailout * 2^-30 of the bailout, the
    // difference |Z_k|^2 - bailout from the full-precision value: rounded
    // to doubles, Z_k alone can no longer tell an escape from a near miss.
    std::vector<std::pair<long long, double>> nearBailout; // by index, ascending

    double re(long long m) const { return values[2 * static_cast<std::size_t>(m)]; }
    double im(long long m) const { return values[2 * static_cast<std::size_t>(m) + 1]; }
    long long length() const { return static_cast<long long>(values.size() / 2); }
    // The index of the last entry: the first that escaped, or the last computed.
    long long last() const { return length() - 1; }

    // Z_m in extended range, exact to the last bit of its rounding.
    ComplexExp at(long long m) const;

    // The entry's |Z_m|^2 - bailout if it is near the bailout, else null.
    const double* bailoutGap(long long m) const;
};

// Reports how far a computation has come, for a progress display.
struct OrbitProgress {
    std::atomic<long long> iterations{0};
};

// The orbit of `seed` with `precisionBits` bits, until |Z|^2 reaches the
// bailout or for maxIterations + 1 steps, whichever comes first; the last
// entry is the first that escaped (or the last computed). Returns false,
// leaving `orbit` empty, when `cancel` becomes true on the way (it is read
// between iterations) or a number does not parse.
bool computeReferenceOrbit(const OrbitSeed& seed, long precisionBits, long long maxIterations,
                           int bailout, ReferenceOrbit& orbit,
                           const std::atomic<bool>* cancel = nullptr,
                           OrbitProgress* progress = nullptr);
