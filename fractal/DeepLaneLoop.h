// The deep lanes' step loop, written once over groups of native vectors and compiled once per instruction set.
// Included by one file per instruction set; everything here has internal
// linkage, so no copy built for one instruction set can stand in for another.
#pragma once

#include "fractal/DeepLanes.h"

#include <cstddef>

namespace {

constexpr double laneSmallestNorm = 0x1p-1000;

// The deepLaneCount lanes as groups of `width` lanes, one native vector each:
// vectors wider than the instruction set's would be split by the compiler,
// and their comparisons taken apart lane by lane.
template <int width>
struct LaneGroups {
    typedef double Vec __attribute__((vector_size(8 * width)));
    typedef long long Mask __attribute__((vector_size(8 * width)));
    static constexpr std::size_t groups = deepLaneCount / width;

    Vec v[groups];

    void load(const double* p) { __builtin_memcpy(v, p, sizeof v); }
    void store(double* p) const { __builtin_memcpy(p, v, sizeof v); }

    // Each lane's entry of its own array at its own index: loads and
    // inserts, which beat gathers here.
    void loadEntries(const double* const* arrays, const long long* m) {
        for (std::size_t g = 0; g < groups; ++g)
            for (int l = 0; l < width; ++l)
                v[g][l] = arrays[g * width + std::size_t(l)][m[g * width + std::size_t(l)]];
    }
};

template <int width>
int stepLanes(DeepLaneState& s, int maxSteps, unsigned& due) {
    using Lanes = LaneGroups<width>;
    using Vec = typename Lanes::Vec;
    using Mask = typename Lanes::Mask;
    constexpr std::size_t groups = Lanes::groups;
    Lanes zx, zy, addX, addY, active, remaining, Zx, Zy, stop;
    zx.load(s.zx);
    zy.load(s.zy);
    addX.load(s.addX);
    addY.load(s.addY);
    active.load(s.active);
    remaining.load(s.remaining);
    Zx.loadEntries(s.re, s.m);
    Zy.loadEntries(s.im, s.m);
    const Vec zero = Vec{};
    const Vec bailout = zero + s.bailout;
    const Vec smallest = zero + laneSmallestNorm;
    Mask report[groups] = {};
    int steps = 0;
    while (steps < maxSteps) {
        for (std::size_t g = 0; g < groups; ++g) {
            const Vec x = zx.v[g], y = zy.v[g], X = Zx.v[g], Y = Zy.v[g];
            zx.v[g] = 2.0 * (X * x - Y * y) + (x * x - y * y) + addX.v[g];
            zy.v[g] = 2.0 * (X * y + Y * x) + 2.0 * x * y + addY.v[g];
        }
        for (int l = 0; l < deepLaneCount; ++l)
            s.m[l] += static_cast<long long>(s.active[l]);
        ++steps;
        Zx.loadEntries(s.re, s.m);
        Zy.loadEntries(s.im, s.m);
        stop.loadEntries(s.stop, s.m);
        Mask any = Mask{};
        for (std::size_t g = 0; g < groups; ++g) {
            remaining.v[g] -= active.v[g];
            const Vec fx = Zx.v[g] + zx.v[g], fy = Zy.v[g] + zy.v[g];
            const Vec r2 = fx * fx + fy * fy;
            const Vec z2 = zx.v[g] * zx.v[g] + zy.v[g] * zy.v[g];
            // ~(r2 < bailout) rather than r2 >= bailout: a NaN reports too.
            report[g] = ((remaining.v[g] < zero) | ~(r2 < bailout) | (r2 < z2) |
                         (z2 < smallest) | (z2 < stop.v[g])) &
                        (active.v[g] > zero);
            any |= report[g];
        }
        long long folded = 0;
        for (int l = 0; l < width; ++l)
            folded |= any[l];
        if (folded != 0)
            break;
    }
    zx.store(s.zx);
    zy.store(s.zy);
    remaining.store(s.remaining);
    due = 0;
    for (std::size_t g = 0; g < groups; ++g)
        for (int l = 0; l < width; ++l)
            due |= report[g][l] != 0 ? 1u << (g * width + std::size_t(l)) : 0u;
    return steps;
}

} // namespace
