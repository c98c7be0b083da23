// The AVX-512 escape-time kernel: eight lanes per vector, four vectors in flight.
#include "fractal/EscapeKernels.h"
#include "fractal/LaneLoop.h"

#include <immintrin.h>

namespace {

// Maps the loop's lane operations onto 512-bit registers. A condition is an eight-bit mask with
// lane i at bit i, so conditions are joined and cleared by integer arithmetic. The entry point
// picks the loop variant once per call.
struct Avx512 {
    using Vec = __m512d;
    using Cmp = __mmask8;
    static constexpr int width = 8;

    static Vec broadcast(double value) { return _mm512_set1_pd(value); }
    static Cmp noLanes() { return 0; }
    // The unordered predicate is true for NaN, so an orbit that has become NaN counts as escaped.
    static Cmp notBelow(Vec s, Vec limit) { return _mm512_cmp_pd_mask(s, limit, _CMP_NLT_UQ); }
    static Cmp absAbove(Vec v, Vec limit) {
        return _mm512_cmp_pd_mask(_mm512_abs_pd(v), limit, _CMP_GT_OQ);
    }
    static Cmp either(Cmp a, Cmp b) { return static_cast<Cmp>(a | b); }
    static unsigned bits(Cmp c) { return c; }
    static Cmp without(Cmp c, unsigned lanes) { return static_cast<Cmp>(c & ~lanes); }
    static Vec select(Vec v, unsigned lanes, Vec w) {
        return _mm512_mask_mov_pd(v, static_cast<Cmp>(lanes), w);
    }
    // The register form: expanding straight from memory is slow on some cores.
    static Vec expand(Vec v, unsigned lanes, const double* src) {
        // Lanes 0b00100010 put src[0] in lane 1 and src[1] in lane 5, yet all eight doubles are
        // read.
        return _mm512_mask_expand_pd(v, static_cast<Cmp>(lanes), _mm512_loadu_pd(src));
    }
    static void store(double* out, Vec v) { _mm512_storeu_pd(out, v); }
};

} // namespace

long long runAvx512Kernel(const EvalParams& params, PointFeed& feed, int* indexes,
                          const int* indexOfCount) {
    // Only mode 7 pays for stepping the derivative in each pass.
    if (params.colourMode == 7)
        return runLanes<Avx512, 4, true>(params, feed, indexes, indexOfCount);
    return runLanes<Avx512, 4, false>(params, feed, indexes, indexOfCount);
}
