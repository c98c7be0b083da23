// Four doubles in an AVX2 register, with arithmetic written as for numbers over the intrinsics.
#pragma once

// Internal linkage: only the files compiled for AVX2 include it, and no
// copy of theirs may stand in for another file's.

#include "fractal/platform/Compiler.h"

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace {

struct F64x4 {
    static constexpr int width = 4;
    __m256d v;

    F64x4() = default;
    FRACTAL_ALWAYS_INLINE F64x4(__m256d value) : v(value) {}

    FRACTAL_ALWAYS_INLINE static F64x4 broadcast(double value) { return _mm256_set1_pd(value); }
    FRACTAL_ALWAYS_INLINE static F64x4 zero() { return _mm256_setzero_pd(); }
    FRACTAL_ALWAYS_INLINE static F64x4 load(const double* p) { return _mm256_loadu_pd(p); }
    FRACTAL_ALWAYS_INLINE void store(double* p) const { _mm256_storeu_pd(p, v); }

    // All ones in the lanes whose bit is set in `lanes`.
    FRACTAL_ALWAYS_INLINE static __m256d maskOf(unsigned lanes) {
        const __m256i bit = _mm256_set_epi64x(8, 4, 2, 1);
        const __m256i set = _mm256_and_si256(_mm256_set1_epi64x(lanes), bit);
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(set, bit));
    }

    // Lane i from p[i][at].
    FRACTAL_ALWAYS_INLINE static F64x4 loadEach(const double* const* p, std::size_t at) {
        return _mm256_set_pd(p[3][at], p[2][at], p[1][at], p[0][at]);
    }

    // From lane i's pair at pairs[i] + at, the first values into re and the
    // second into im.
    FRACTAL_ALWAYS_INLINE static void loadPairs(const double* const* pairs, std::size_t at,
                                                F64x4& re, F64x4& im) {
        const __m256d even =
            _mm256_set_m128d(_mm_loadu_pd(pairs[2] + at), _mm_loadu_pd(pairs[0] + at));
        const __m256d odd =
            _mm256_set_m128d(_mm_loadu_pd(pairs[3] + at), _mm_loadu_pd(pairs[1] + at));
        re = _mm256_unpacklo_pd(even, odd);
        im = _mm256_unpackhi_pd(even, odd);
    }
};

FRACTAL_ALWAYS_INLINE F64x4 operator+(F64x4 a, F64x4 b) { return _mm256_add_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x4 operator-(F64x4 a, F64x4 b) { return _mm256_sub_pd(a.v, b.v); }
FRACTAL_ALWAYS_INLINE F64x4 operator*(F64x4 a, F64x4 b) { return _mm256_mul_pd(a.v, b.v); }
// |a|: the sign bit cleared, as std::fabs does. The mask is the second
// operand, which may come from memory: as the first, a register would hold
// it, or a broadcast make it anew at every use.
FRACTAL_ALWAYS_INLINE F64x4 abs(F64x4 a) {
    return _mm256_and_pd(a.v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff)));
}

// Lane i of a < b, and of !(a < b) (which a NaN satisfies), as bit i.
FRACTAL_ALWAYS_INLINE unsigned lessBits(F64x4 a, F64x4 b) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)));
}
FRACTAL_ALWAYS_INLINE unsigned notLessBits(F64x4 a, F64x4 b) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.v, b.v, _CMP_NLT_UQ)));
}
// Lane i of !(a < high) || a <= low (a outside (low, high), or a NaN) as
// bit i, for 0 < low < high. As integers the bits of doubles without the
// sign bit keep their order, NaNs above infinity, and those with it lie
// above them all: a is inside iff bits(a) - bits(low) - 1 < bits(high) -
// bits(low) - 1 unsigned, which, the top bits flipped, is a signed
// comparison. Integer operations, so that the adders, busy with the steps,
// are spared two comparisons.
FRACTAL_ALWAYS_INLINE unsigned outsideBits(F64x4 a, F64x4 low, F64x4 high) {
    const __m256i one = _mm256_set1_epi64x(1), top = _mm256_set1_epi64x(INT64_MIN);
    const __m256i l = _mm256_castpd_si256(low.v), h = _mm256_castpd_si256(high.v);
    const __m256i offset = _mm256_sub_epi64(_mm256_sub_epi64(top, l), one);
    const __m256i limit =
        _mm256_sub_epi64(_mm256_sub_epi64(_mm256_sub_epi64(_mm256_sub_epi64(h, l), one), top), one);
    const __m256i shifted = _mm256_add_epi64(_mm256_castpd_si256(a.v), offset);
    return static_cast<unsigned>(
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(shifted, limit))));
}

// a in the lanes whose bit is set in `lanes`, b in the others.
FRACTAL_ALWAYS_INLINE F64x4 select(unsigned lanes, F64x4 a, F64x4 b) {
    return _mm256_blendv_pd(b.v, a.v, F64x4::maskOf(lanes));
}

FRACTAL_ALWAYS_INLINE F64x4 opaqueToOptimiser(F64x4 a) { return opaqueToOptimiser(a.v); }

} // namespace
