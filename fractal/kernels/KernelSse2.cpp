// The SSE2 escape-time kernel, which every x86-64 runs: two lanes per vector.
#include "fractal/kernels/EscapeKernels.h"
#include "fractal/vectors/VectorSse2.h"
#include "fractal/kernels/LaneLoop.h"

#include <emmintrin.h>

namespace {

struct Sse2 {
    using Vec = F64x2;
    using Cmp = __m128d; // all ones in the lanes that hold
    using Count = __m128i;
    static constexpr int width = 2;

    static Vec broadcast(double value) { return Vec::broadcast(value); }
    static Vec load(const double* p) { return Vec::load(p); }
    static void store(double* out, Vec v) { v.store(out); }

    static Cmp noLanes() { return _mm_setzero_pd(); }
    static Cmp fromBits(unsigned b) { return Vec::maskOf(b); }
    static unsigned bits(Cmp c) { return static_cast<unsigned>(_mm_movemask_pd(c)); }
    static Cmp either(Cmp a, Cmp b) { return _mm_or_pd(a, b); }
    static Cmp without(Cmp c, unsigned lanes) { return _mm_andnot_pd(fromBits(lanes), c); }
    static Cmp notBelow(Vec s, Vec limit) { return _mm_cmpnlt_pd(s.v, limit.v); }
    static Cmp notBelowIn(Cmp m, Vec s, Vec limit) { return _mm_and_pd(m, notBelow(s, limit)); }
    static Cmp absAboveIn(Cmp m, Vec v, Vec limit) {
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v.v);
        return _mm_and_pd(m, _mm_cmpgt_pd(magnitude, limit.v));
    }

    static Vec select(Vec v, unsigned lanes, Vec w) { return merge(v, fromBits(lanes), w); }
    static Vec merge(Vec v, Cmp m, Vec w) {
        return _mm_or_pd(_mm_and_pd(m, w.v), _mm_andnot_pd(m, v.v));
    }
    static Vec expand(Vec v, unsigned lanes, const double* src) {
        // Only lane 1 alone takes src[0] away from its own slot.
        const Vec moved = lanes == 2u ? Vec::broadcast(src[0]) : Vec::load(src);
        return select(v, lanes, moved);
    }

    // A lane that holds is -1 as a count.
    static Count noCounts() { return _mm_setzero_si128(); }
    static Count countUp(Count n, Cmp m) { return _mm_sub_epi64(n, _mm_castpd_si128(m)); }
    static void storeCounts(long long* out, Count n) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), n);
    }

    static Vec min(Vec a, Vec b) { return _mm_min_pd(a.v, b.v); }
    static double lowest(Vec v) {
        return _mm_cvtsd_f64(_mm_min_sd(v.v, _mm_unpackhi_pd(v.v, v.v)));
    }
    // SSE2 has no gather.
    static void colourByCount(int* out, unsigned lanes, Count n, const int* table) {
        long long counts[width];
        storeCounts(counts, n);
        for (int lane = 0; lane < width; ++lane)
            if ((lanes >> lane) & 1u)
                out[lane] = table[counts[lane]];
    }
};

} // namespace

long long runSse2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace) {
    const int* indexOfCount = workspace.indexOfCount;
    // Vectors in flight, as measured fastest on a Zen 5 core: mode 7 carries
    // twice the state, and more vectors of it only spill.
    if (params.colourMode == static_cast<int>(ColourMode::distanceEstimate))
        return runLanes<Sse2, 3, 3, true>(params, feed, indexes, indexOfCount);
    return runLanes<Sse2, 4, 4, false>(params, feed, indexes, indexOfCount);
}
