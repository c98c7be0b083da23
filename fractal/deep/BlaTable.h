// Bilinear approximations of runs of reference steps: how a deep texel takes many iterations at once.
#pragma once

#include "fractal/numbers/FloatExp.h"
#include "fractal/deep/ReferenceOrbit.h"

#include <atomic>
#include <cstdint>
#include <vector>

// z_{m+l} = A z_m + B c, valid while |z_m| < R (and, as built, only where
// no texel can escape or need rebasing inside the run). A, B and R are kept
// with exponents of their own since long runs leave the double range, and
// so is R^2, which a texel in extended range compares with at every level.
struct BlaRun {
    double ar, ai, br, bi;
    double radius, squaredMantissa;
    std::int32_t ae, be, re, squaredExponent;

    ComplexExp a() const { return ComplexExp{FloatExp(ar, ae), FloatExp(ai, ae)}; }
    ComplexExp b() const { return ComplexExp{FloatExp(br, be), FloatExp(bi, be)}; }
    FloatExp r() const { return FloatExp(radius, re); }
    // R^2, as r() * r() rounds it (kept normalised).
    FloatExp r2() const {
        FloatExp square;
        square.mantissa = squaredMantissa;
        square.exponent = squaredExponent;
        return square;
    }
    // R^2 as a double where that is at least 2^-1000, else 0.
    double radius2() const { return squaredExponent >= -1000 ? r2().toDouble() : 0.0; }
};

// A table's runs and radii as plain arrays by level (level firstLevel + k
// at k): what the lanes' kernels read, since they may call no inline
// function that a file of another instruction set could provide.
struct BlaArrays {
    static constexpr int maxLevels = 40;
    long long start = 0;
    int levels = 0;
    const double* radius2[maxLevels] = {};
    const BlaRun* runs[maxLevels] = {};
    long long count[maxLevels] = {};
};

// Runs of 2^k steps for k from firstLevel on, starting at reference index
// start + i 2^k and ending no later than the reference's last entry.
// Shorter runs are not kept: plain steps do them about as fast, and the
// table stays small (about 8 bytes per reference iteration).
class BlaTable {
public:
    static constexpr int firstLevel = 4;

    BlaTable() = default;

    // For the reference `orbit`, texels no farther than cMax from the
    // reference point (Mandelbrot: B = 1; Julia: B = 0, cMax unused), runs
    // starting at `start` or later, built on up to `threads` threads.
    // Returns false when cancelled.
    bool build(const ReferenceOrbit& orbit, bool mandelbrot, FloatExp cMax, int bailout,
               long long start, const std::atomic<bool>* cancel = nullptr, int threads = 1);

    int levels() const { return static_cast<int>(table.size()); }
    long long start() const { return first; }

    // The run of 2^level steps starting at m, or null when none starts
    // there (m not aligned, or the run would pass the reference's end).
    const BlaRun* at(int level, long long m) const {
        const long long offset = m - first;
        const long long length = 1LL << level;
        const std::vector<BlaRun>& steps = table[static_cast<std::size_t>(level - firstLevel)];
        if (offset < 0 || (offset & (length - 1)) != 0)
            return nullptr;
        const long long i = offset >> level;
        return i < static_cast<long long>(steps.size()) ? &steps[static_cast<std::size_t>(i)]
                                                        : nullptr;
    }
    // The highest level with a run at m: table levels are firstLevel ..
    // firstLevel + levels() - 1.
    int topLevel() const { return firstLevel + levels() - 1; }

    std::size_t bytes() const;

    // Pointers into this table, valid while it lives unchanged.
    BlaArrays arrays() const;

private:
    std::vector<std::vector<BlaRun>> table;  // by level - firstLevel
    std::vector<std::vector<double>> radii2; // the same, R^2 only
    long long first = 0;
};
