// Two doubles in an SSE2 register, with arithmetic written as for numbers over the intrinsics.
#pragma once

// Internal linkage: only the files compiled for SSE2 or more include it,
// and no copy of theirs may stand in for another file's.

#include "fractal/platform/Compiler.h"

#include <cstddef>
#include <emmintrin.h>

namespace {

struct F64x2 {
    static constexpr int width = 2;
    __m128d v;

    F64x2() = default;
    FRACTAL_ALWAYS_INLINE F64x2(__m128d value) : v(value) {}

    FRACTAL_ALWAYS_INLINE static F64x2 broadcast(double value) { return _mm_set1_pd(value); }
    FRACTAL_ALWAYS_INLINE static F64x2 zero() { return _mm_setzero_pd(); }
    FRACTAL_ALWAYS_INLINE static F64x2 load(const double* p) { return _mm_loadu_pd(p); }
    FRACTAL_ALWAYS_INLINE void store(double* p) const { _mm_storeu_pd(p, v); }

    // All ones in the lanes whose bit is set in `lanes`.
    FRACTAL_ALWAYS_INLINE static __m128d maskOf(unsigned lanes) {
        return _mm_castsi128_pd(
            _mm_set_epi64x((lanes & 2u) != 0 ? -1 : 0, (lanes & 1u) != 0 ? -1 : 0));
    }

    // Lane i from p[i][at].
    FRACTAL_ALWAYS_INLINE static F64x2 loadEach(const double* const* p, std::size_t at) {
        return _mm_set_pd(p[1][at], p[0][at]);
    }

    // From lane i's pair at pairs[i] + at, the first values into re and the
    // second into im.
    FRACTAL_ALWAYS_INLINE static void loadPairs(const double* const* pairs, std::size_t at,
                                                F64x2& re, F64x2& im) {
        const __m128d even = _mm_loadu_pd(pairs[0] + at), odd = _mm_loadu_pd(pairs[1] + at);
        re = _mm_unpacklo_pd(even, odd);
        im = _mm_unpackhi_pd(even, odd);
    }
};

FRACTAL_ALWAYS_INLINE F64x2 operator+(F64x2 a, F64x2 b) { return _mm_add_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x2 operator-(F64x2 a, F64x2 b) { return _mm_sub_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x2 operator*(F64x2 a, F64x2 b) { return _mm_mul_pd(a.v, b.v); }
// |a|: the sign bit cleared, as std::fabs does. The mask is the second
// operand, which may come from memory: as the first, a register would hold
// it, or two instructions make it anew at every use.
FRACTAL_ALWAYS_INLINE F64x2 abs(F64x2 a) {
    return _mm_and_pd(a.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
}

// Lane i of a < b, and of !(a < b) (which a NaN satisfies), as bit i.
FRACTAL_ALWAYS_INLINE unsigned lessBits(F64x2 a, F64x2 b) {
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(a.v, b.v)));
}
FRACTAL_ALWAYS_INLINE unsigned notLessBits(F64x2 a, F64x2 b) {
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpnlt_pd(a.v, b.v)));
}
// Lane i of !(a < high) || a <= low (a outside (low, high), or a NaN) as
// bit i. Both comparisons take a first, so that the bounds may come from
// memory.
FRACTAL_ALWAYS_INLINE unsigned outsideBits(F64x2 a, F64x2 low, F64x2 high) {
    return static_cast<unsigned>(
        _mm_movemask_pd(_mm_or_pd(_mm_cmpnlt_pd(a.v, high.v), _mm_cmple_pd(a.v, low.v))));
}

// a in the lanes whose bit is set in `lanes`, b in the others.
FRACTAL_ALWAYS_INLINE F64x2 select(unsigned lanes, F64x2 a, F64x2 b) {
    const __m128d m = F64x2::maskOf(lanes);
    return _mm_or_pd(_mm_and_pd(m, a.v), _mm_andnot_pd(m, b.v));
}

FRACTAL_ALWAYS_INLINE F64x2 opaqueToOptimiser(F64x2 a) { return opaqueToOptimiser(a.v); }

} // namespace
