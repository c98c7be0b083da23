// Runs of the table taken in doubles: the one rule for a texel walked alone and for the lanes.
// Internal linkage, and no call to any inline function of the table: the
// vector kernels' files include it too, and no copy compiled for one
// instruction set may stand in for another.
#pragma once

#include "fractal/deep/BlaTable.h"
#include "fractal/deep/lanes/DeepLanes.h"

#include <cstdint>
#include <cstring>

namespace {

// 2^e for e in the normal range -1022 .. 1023.
inline double runScale(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The level of the longest run that starts at m, fits in `remaining`
// iterations and holds by `holds(k, i)` (run i of level firstLevel + k), or
// 0 if none does. A run holds only where its first half does, so radii
// shrink as runs grow: the longest valid run is the last one found going
// up. The one search for a texel in doubles and in extended range alike.
template <class Holds>
inline int longestRunWhere(const BlaArrays& t, long long m, double remaining, Holds holds) {
    const long long offset = m - t.start;
    if (t.levels == 0 || offset < 0 || (offset & ((1LL << BlaTable::firstLevel) - 1)) != 0)
        return 0;
    int best = 0;
    for (int k = 0; k < t.levels; ++k) {
        const int level = BlaTable::firstLevel + k;
        if (static_cast<double>(1LL << level) > remaining || (offset & ((1LL << level) - 1)) != 0)
            break;
        const long long i = offset >> level;
        if (i >= t.count[k] || !holds(k, i))
            break;
        best = level;
    }
    return best;
}

// The same for |z|^2 = z2 in doubles, against the radii squared.
inline int longestRun(const BlaArrays& t, long long m, double remaining, double z2) {
    return longestRunWhere(t, m, remaining,
                           [&](int k, long long i) { return z2 < t.radius2[k][i]; });
}

// The run of `level` that starts at m (which longestRun found).
inline const BlaRun& runAt(const BlaArrays& t, long long m, int level) {
    const int k = level - BlaTable::firstLevel;
    return t.runs[k][(m - t.start) >> level];
}

// z <- A z + B c with every product in doubles, when A's and B c's scales
// are normal doubles and the result stays in the double range (c given as
// a mantissa pair over one exponent); false, changing nothing, otherwise.
inline bool runInDoubles(const BlaRun& s, double& zx, double& zy, double cx, double cy,
                         int cExponent) {
    const int bcExponent = s.be + cExponent;
    if (s.ae < -1022 || s.ae > 1023 || bcExponent < -1022 || bcExponent > 1023)
        return false;
    const double aScale = runScale(s.ae), bScale = runScale(bcExponent);
    const double x = (s.ar * zx - s.ai * zy) * aScale + (s.br * cx - s.bi * cy) * bScale;
    const double y = (s.ar * zy + s.ai * zx) * aScale + (s.br * cy + s.bi * cx) * bScale;
    if (!(x * x + y * y >= deepSmallestDoubleNorm))
        return false;
    zx = x;
    zy = y;
    return true;
}

} // namespace
