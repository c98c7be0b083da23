// The AVX-512 escape-time kernel: eight lanes per vector.
#include "fractal/kernels/EscapeKernels.h"
#include "fractal/vectors/VectorAvx512.h"
#include "fractal/kernels/LaneLoop.h"

#include <immintrin.h>

namespace {

struct Avx512 {
    using Vec = F64x8;
    using Cmp = __mmask8;
    using Count = __m512i;
    static constexpr int width = 8;

    static Vec broadcast(double value) { return Vec::broadcast(value); }
    static Vec load(const double* p) { return Vec::load(p); }
    static void store(double* out, Vec v) { v.store(out); }

    static Cmp noLanes() { return 0; }
    static Cmp fromBits(unsigned b) { return static_cast<Cmp>(b); }
    static unsigned bits(Cmp c) { return c; }
    static Cmp either(Cmp a, Cmp b) { return static_cast<Cmp>(a | b); }
    static Cmp without(Cmp c, unsigned lanes) { return static_cast<Cmp>(c & ~lanes); }
    static Cmp notBelow(Vec s, Vec limit) { return _mm512_cmp_pd_mask(s.v, limit.v, _CMP_NLT_UQ); }
    static Cmp notBelowIn(Cmp m, Vec s, Vec limit) {
        return _mm512_mask_cmp_pd_mask(m, s.v, limit.v, _CMP_NLT_UQ);
    }
    static Cmp absAboveIn(Cmp m, Vec v, Vec limit) {
        return _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(v.v), limit.v, _CMP_GT_OQ);
    }

    static Vec select(Vec v, unsigned lanes, Vec w) {
        return _mm512_mask_mov_pd(v.v, static_cast<Cmp>(lanes), w.v);
    }
    // Merge masking costs nothing extra here; the compiler folds it into the
    // arithmetic that produces w.
    static Vec merge(Vec v, Cmp m, Vec w) { return _mm512_mask_mov_pd(v.v, m, w.v); }
    // The register form: expanding straight from memory is slow on some cores.
    static Vec expand(Vec v, unsigned lanes, const double* src) {
        return _mm512_mask_expand_pd(v.v, static_cast<Cmp>(lanes), _mm512_loadu_pd(src));
    }

    static Count noCounts() { return _mm512_setzero_si512(); }
    static Count countUp(Count n, Cmp m) {
        return _mm512_mask_add_epi64(n, m, n, _mm512_set1_epi64(1));
    }
    static void storeCounts(long long* out, Count n) { _mm512_storeu_si512(out, n); }

    // Spelt out with defined sources: the library's plain forms of these
    // start from undefined vectors, which this compiler warns about.
    static Vec min(Vec a, Vec b) { return _mm512_mask_min_pd(a.v, 0xFF, a.v, b.v); }
    static double lowest(Vec v) {
        const __m256d low = _mm512_mask_extractf64x4_pd(_mm256_setzero_pd(), 0xF, v.v, 0);
        const __m256d high = _mm512_mask_extractf64x4_pd(_mm256_setzero_pd(), 0xF, v.v, 1);
        const __m256d half = _mm256_min_pd(low, high);
        const __m128d quarter =
            _mm_min_pd(_mm256_castpd256_pd128(half), _mm256_extractf128_pd(half, 1));
        return _mm_cvtsd_f64(_mm_min_sd(quarter, _mm_unpackhi_pd(quarter, quarter)));
    }
    static void colourByCount(int* out, unsigned lanes, Count n, const int* table) {
// Without optimisation the compiler's header makes this intrinsic a macro
// that passes the 8-bit mask on as a char, which -Wsign-conversion reports
// at this line; the mask is all ones either way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
        const __m256i indexes =
            _mm512_mask_i64gather_epi32(_mm256_setzero_si256(), 0xFF, n, table, 4);
#pragma GCC diagnostic pop
        _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(lanes),
                                 _mm512_castsi256_si512(indexes));
    }
};

} // namespace

long long runAvx512Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace) {
    const int* indexOfCount = workspace.indexOfCount;
    // Vectors in flight, as measured fastest on a Zen 5 core: mode 7 carries
    // twice the state, and more vectors of it only spill.
    if (params.colourMode == static_cast<int>(ColourMode::distanceEstimate))
        return runLanes<Avx512, 3, 3, true>(params, feed, indexes, indexOfCount);
    return runLanes<Avx512, 5, 4, false>(params, feed, indexes, indexOfCount);
}
