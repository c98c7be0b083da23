// Vectors of doubles as plain arrays: the form every compiler builds, with the same results lane by lane.
#pragma once

// The scalar lanes use it with one lane, and with FRACTAL_PORTABLE_VECTORS
// (the sanitizer build of scripts/test asks for it, so that this form is
// tested too) it stands in for every instruction set's vector: the same
// operations as the intrinsic vectors of the other headers here, written
// out as loops for the optimiser to turn into vector code. The loops are
// unrolled, so that the lanes can live in registers rather than in memory
// (which the sanitizers would check at every access). Internal linkage,
// like theirs.

#include "fractal/platform/Compiler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

template <int n> struct LaneArray {
    static constexpr int width = n;
    double lane[static_cast<std::size_t>(n)];

    FRACTAL_ALWAYS_INLINE static LaneArray broadcast(double value) {
        LaneArray r;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            r.lane[i] = value;
        return r;
    }
    FRACTAL_ALWAYS_INLINE static LaneArray zero() { return broadcast(0.0); }
    FRACTAL_ALWAYS_INLINE static LaneArray load(const double* p) {
        LaneArray r;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            r.lane[i] = p[i];
        return r;
    }
    FRACTAL_ALWAYS_INLINE void store(double* p) const {
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            p[i] = lane[i];
    }

// Loops written out, with no function call per lane.
#define FRACTAL_LANE_OPERATOR(op)                                                                  \
    friend FRACTAL_ALWAYS_INLINE LaneArray operator op(const LaneArray& a, const LaneArray& b) {   \
        LaneArray r;                                                                               \
        FRACTAL_UNROLL_8                                                                           \
        for (int i = 0; i < n; ++i)                                                                \
            r.lane[i] = a.lane[i] op b.lane[i];                                                    \
        return r;                                                                                  \
    }
    FRACTAL_LANE_OPERATOR(+)
    FRACTAL_LANE_OPERATOR(-)
    FRACTAL_LANE_OPERATOR(*)
#undef FRACTAL_LANE_OPERATOR

    friend FRACTAL_ALWAYS_INLINE LaneArray abs(const LaneArray& a) {
        LaneArray r;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            r.lane[i] = std::fabs(a.lane[i]);
        return r;
    }

    // Lane i of a < b, and of !(a < b) (which a NaN satisfies), as bit i.
    friend FRACTAL_ALWAYS_INLINE unsigned lessBits(const LaneArray& a, const LaneArray& b) {
        unsigned bits = 0;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            bits |= static_cast<unsigned>(a.lane[i] < b.lane[i]) << i;
        return bits;
    }
    friend FRACTAL_ALWAYS_INLINE unsigned notLessBits(const LaneArray& a, const LaneArray& b) {
        return ~lessBits(a, b) & ((1u << n) - 1);
    }
    // Lane i of !(a < high) || a <= low (a outside (low, high), or a NaN)
    // as bit i, for 0 < low < high. As unsigned integers the bits of
    // doubles without the sign bit keep their order, NaNs above infinity,
    // and those with it lie above them all: a is inside iff bits(a) -
    // bits(low) - 1 < bits(high) - bits(low) - 1. One integer comparison
    // rather than two of doubles, which would take the adders' turns.
    friend FRACTAL_ALWAYS_INLINE unsigned outsideBits(const LaneArray& a, const LaneArray& low,
                                                      const LaneArray& high) {
        unsigned bits = 0;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i) {
            std::uint64_t v, l, h;
            std::memcpy(&v, &a.lane[i], sizeof v);
            std::memcpy(&l, &low.lane[i], sizeof l);
            std::memcpy(&h, &high.lane[i], sizeof h);
            bits |= static_cast<unsigned>(v - l - 1 >= h - l - 1) << i;
        }
        return bits;
    }

    // a in the lanes whose bit is set in `lanes`, b in the others.
    friend FRACTAL_ALWAYS_INLINE LaneArray select(unsigned lanes, const LaneArray& a,
                                                  const LaneArray& b) {
        LaneArray r;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            r.lane[i] = ((lanes >> i) & 1u) != 0 ? a.lane[i] : b.lane[i];
        return r;
    }

    // Lane i from p[i][at].
    FRACTAL_ALWAYS_INLINE static LaneArray loadEach(const double* const* p, std::size_t at) {
        LaneArray r;
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i)
            r.lane[i] = p[i][at];
        return r;
    }

    // From lane i's pair at pairs[i] + at, the first values into re and the
    // second into im.
    FRACTAL_ALWAYS_INLINE static void loadPairs(const double* const* pairs, std::size_t at,
                                                LaneArray& re, LaneArray& im) {
        FRACTAL_UNROLL_8
        for (int i = 0; i < n; ++i) {
            re.lane[i] = pairs[i][at];
            im.lane[i] = pairs[i][at + 1];
        }
    }
};

// Each lane as a value the optimiser cannot see through (opaqueToOptimiser
// in Compiler.h, which takes one register, not an array); elsewhere than
// x86 with GCC or Clang, the array itself, seen through.
template <int n> FRACTAL_ALWAYS_INLINE LaneArray<n> opaqueToOptimiser(LaneArray<n> a) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    FRACTAL_UNROLL_8
    for (int i = 0; i < n; ++i)
        asm("" : "+x"(a.lane[i]));
#endif
    return a;
}

// Native, an instruction set's vector, or with FRACTAL_PORTABLE_VECTORS
// the plain arrays of as many lanes.
#if defined(FRACTAL_PORTABLE_VECTORS)
template <class Native> using NativeOrPortable = LaneArray<Native::width>;
#else
template <class Native> using NativeOrPortable = Native;
#endif

} // namespace
