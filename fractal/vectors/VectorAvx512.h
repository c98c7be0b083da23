// Eight doubles in an AVX-512 register, with arithmetic written as for numbers over the intrinsics.
#pragma once

// Internal linkage: only the files compiled for AVX-512 include it, and no
// copy of theirs may stand in for another file's.

#include "fractal/platform/Compiler.h"

#include <cstddef>
#include <immintrin.h>

namespace {

struct F64x8 {
    static constexpr int width = 8;
    __m512d v;

    F64x8() = default;
    FRACTAL_ALWAYS_INLINE F64x8(__m512d value) : v(value) {}

    FRACTAL_ALWAYS_INLINE static F64x8 broadcast(double value) { return _mm512_set1_pd(value); }
    FRACTAL_ALWAYS_INLINE static F64x8 zero() { return _mm512_setzero_pd(); }
    FRACTAL_ALWAYS_INLINE static F64x8 load(const double* p) { return _mm512_loadu_pd(p); }
    FRACTAL_ALWAYS_INLINE void store(double* p) const { _mm512_storeu_pd(p, v); }

    // Lane i from p[i][at].
    FRACTAL_ALWAYS_INLINE static F64x8 loadEach(const double* const* p, std::size_t at) {
        return _mm512_set_pd(p[7][at], p[6][at], p[5][at], p[4][at], p[3][at], p[2][at], p[1][at],
                             p[0][at]);
    }

    // From lane i's pair at pairs[i] + at, the first values into re and the
    // second into im.
    FRACTAL_ALWAYS_INLINE static void loadPairs(const double* const* pairs, std::size_t at,
                                                F64x8& re, F64x8& im) {
        __m512d even = _mm512_castpd128_pd512(_mm_loadu_pd(pairs[0] + at));
        __m512d odd = _mm512_castpd128_pd512(_mm_loadu_pd(pairs[1] + at));
        even = _mm512_insertf64x2(even, _mm_loadu_pd(pairs[2] + at), 1);
        odd = _mm512_insertf64x2(odd, _mm_loadu_pd(pairs[3] + at), 1);
        even = _mm512_insertf64x2(even, _mm_loadu_pd(pairs[4] + at), 2);
        odd = _mm512_insertf64x2(odd, _mm_loadu_pd(pairs[5] + at), 2);
        even = _mm512_insertf64x2(even, _mm_loadu_pd(pairs[6] + at), 3);
        odd = _mm512_insertf64x2(odd, _mm_loadu_pd(pairs[7] + at), 3);
        // Two-source permutes rather than unpacks: GCC 12's unpack
        // intrinsics start from an undefined vector and warn of it.
        const __m512i reals = _mm512_set_epi64(14, 6, 12, 4, 10, 2, 8, 0);
        const __m512i imaginaries = _mm512_set_epi64(15, 7, 13, 5, 11, 3, 9, 1);
        re = _mm512_permutex2var_pd(even, reals, odd);
        im = _mm512_permutex2var_pd(even, imaginaries, odd);
    }
};

FRACTAL_ALWAYS_INLINE F64x8 operator+(F64x8 a, F64x8 b) { return _mm512_add_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x8 operator-(F64x8 a, F64x8 b) { return _mm512_sub_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x8 operator*(F64x8 a, F64x8 b) { return _mm512_mul_pd(a.v, b.v); }
// |a|: the sign bit cleared, as std::fabs does.
FRACTAL_ALWAYS_INLINE F64x8 abs(F64x8 a) { return _mm512_abs_pd(a.v); }

// Lane i of a < b, and of !(a < b) (which a NaN satisfies), as bit i.
FRACTAL_ALWAYS_INLINE unsigned lessBits(F64x8 a, F64x8 b) {
    return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ);
}
FRACTAL_ALWAYS_INLINE unsigned notLessBits(F64x8 a, F64x8 b) {
    return _mm512_cmp_pd_mask(a.v, b.v, _CMP_NLT_UQ);
}
// Lane i of !(a < high) || a <= low (a outside (low, high), or a NaN) as
// bit i.
FRACTAL_ALWAYS_INLINE unsigned outsideBits(F64x8 a, F64x8 low, F64x8 high) {
    return _mm512_cmp_pd_mask(a.v, high.v, _CMP_NLT_UQ) |
           _mm512_cmp_pd_mask(a.v, low.v, _CMP_LE_OQ);
}

// a in the lanes whose bit is set in `lanes`, b in the others.
FRACTAL_ALWAYS_INLINE F64x8 select(unsigned lanes, F64x8 a, F64x8 b) {
    return _mm512_mask_mov_pd(b.v, static_cast<__mmask8>(lanes), a.v);
}

FRACTAL_ALWAYS_INLINE F64x8 opaqueToOptimiser(F64x8 a) { return opaqueToOptimiser(a.v); }

} // namespace
