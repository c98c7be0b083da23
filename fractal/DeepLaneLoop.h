// The deep lanes' step loop, written once over a vector of all lanes and compiled once per instruction set.
// Included by one file per instruction set; everything here has internal
// linkage, so no copy built for one instruction set can stand in for another.
#pragma once

#include "fractal/DeepLanes.h"

namespace {

typedef double LaneVector __attribute__((vector_size(8 * deepLaneCount)));
typedef long long LaneMask __attribute__((vector_size(8 * deepLaneCount)));

constexpr double laneSmallestNorm = 0x1p-1000;

// Vectors go by reference: without AVX-512 a vector of eight doubles has no
// register of its own to be passed in.
inline void loadLanes(LaneVector& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }

inline void storeLanes(double* p, const LaneVector& v) { __builtin_memcpy(p, &v, sizeof v); }

// Each lane's entry of its own array at its own index: loads and inserts,
// which beat gathers here.
inline void loadEntries(LaneVector& v, const double* const* arrays, const long long* m) {
    for (int l = 0; l < deepLaneCount; ++l)
        v[l] = arrays[l][m[l]];
}

inline unsigned bitsOf(const LaneMask& mask) {
    unsigned bits = 0;
    for (int l = 0; l < deepLaneCount; ++l)
        bits |= mask[l] != 0 ? 1u << l : 0u;
    return bits;
}

inline bool anyOf(const LaneMask& mask) {
    long long any = 0;
    for (int l = 0; l < deepLaneCount; ++l)
        any |= mask[l];
    return any != 0;
}

int stepLanes(DeepLaneState& s, int maxSteps, unsigned& due) {
    LaneVector zx, zy, addX, addY, active, remaining, Zx, Zy, stop;
    loadLanes(zx, s.zx);
    loadLanes(zy, s.zy);
    loadLanes(addX, s.addX);
    loadLanes(addY, s.addY);
    loadLanes(active, s.active);
    loadLanes(remaining, s.remaining);
    const LaneVector bailout = LaneVector{} + s.bailout;
    const LaneVector zero = LaneVector{};
    loadEntries(Zx, s.re, s.m);
    loadEntries(Zy, s.im, s.m);
    long long steps = 0;
    LaneMask report = LaneMask{};
    while (steps < maxSteps) {
        const LaneVector xNew = 2.0 * (Zx * zx - Zy * zy) + (zx * zx - zy * zy) + addX;
        const LaneVector yNew = 2.0 * (Zx * zy + Zy * zx) + 2.0 * zx * zy + addY;
        zx = xNew;
        zy = yNew;
        for (int l = 0; l < deepLaneCount; ++l)
            s.m[l] += static_cast<long long>(s.active[l]);
        ++steps;
        loadEntries(Zx, s.re, s.m);
        loadEntries(Zy, s.im, s.m);
        loadEntries(stop, s.stop, s.m);
        remaining -= active;
        const LaneVector fx = Zx + zx, fy = Zy + zy;
        const LaneVector r2 = fx * fx + fy * fy;
        const LaneVector z2 = zx * zx + zy * zy;
        report = ((remaining < zero) | !(r2 < bailout) | (r2 < z2) | (z2 < laneSmallestNorm) |
                  (z2 < stop)) &
                 (active > zero);
        if (anyOf(report))
            break;
    }
    storeLanes(s.zx, zx);
    storeLanes(s.zy, zy);
    storeLanes(s.remaining, remaining);
    due = bitsOf(report);
    return static_cast<int>(steps);
}

} // namespace
