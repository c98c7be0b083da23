// The deep lanes as groups of vectors, and what the loop reads and sets in them lane by lane.
// Included by DeepLaneLoop.h, in one file per instruction set after the
// header of its vector type (fractal/vectors); everything here has internal
// linkage, so no copy built for one instruction set can stand in for
// another.
#pragma once

#include "fractal/platform/Compiler.h"
#include "fractal/vectors/LaneArray.h"
#include "fractal/deep/lanes/DeepLanes.h"

#include <cstddef>
#include <cstring>

namespace {

// The deepLaneCount lanes as groups of V::width lanes, one vector each:
// V is the instruction set's own vector (or its plain-array stand-in), as
// wider ones would be split, and their comparisons taken apart lane by lane.
template <class V> struct LaneGroups {
    using Vec = V;
    static constexpr int width = V::width;
    static constexpr std::size_t groups = deepLaneCount / width;

    Vec v[groups];

    // Every access to a group goes by a constant index, here and in the
    // loop (unrolled): one variable index anywhere, and the compiler keeps
    // all the groups in memory, the loop's steps included.
    FRACTAL_ALWAYS_INLINE void load(const double* p) {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g)
            std::memcpy(&v[g], p + g * width, sizeof(Vec));
    }
    FRACTAL_ALWAYS_INLINE void store(double* p) const {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g)
            std::memcpy(p + g * width, &v[g], sizeof(Vec));
    }
};

// Both parts of each lane's reference entry `step`: one load per lane,
// then unpacking into a vector of real parts and one of imaginary parts.
template <class V>
FRACTAL_ALWAYS_INLINE void loadReference(LaneGroups<V>& re, LaneGroups<V>& im,
                                         const double* const* z, int step) {
    const std::size_t at = 2 * static_cast<std::size_t>(step);
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g)
        V::loadPairs(z + g * V::width, at, re.v[g], im.v[g]);
}

// Lane l of the vectors set to `value`. As 0 + value: a negative zero
// enters positive, and a zero's sign can reach the colours, which are held
// bit for bit. Every group is visited (see LaneGroups); select reads only
// a group's own bits of the mask.
template <class V> FRACTAL_ALWAYS_INLINE void setLane(LaneGroups<V>& v, int l, double value) {
    const V wanted = V::broadcast(0.0 + value);
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g)
        v.v[g] = select((1u << l) >> (g * V::width), wanted, v.v[g]);
}

// The lanes whose |z|^2 lies below their mark at step `steps`: a run of the
// table starts there for them.
template <class V>
FRACTAL_ALWAYS_INLINE unsigned lanesBelowMarks(const LaneGroups<V>& zx, const LaneGroups<V>& zy,
                                               const double* const* marks, int steps) {
    unsigned below = 0;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        const V z2 = zx.v[g] * zx.v[g] + zy.v[g] * zy.v[g];
        const V mark = V::loadEach(marks + g * V::width, static_cast<std::size_t>(steps));
        below |= lessBits(z2, mark) << static_cast<unsigned>(g * V::width);
    }
    return below;
}

} // namespace
