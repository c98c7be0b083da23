// The SSE2 escape-time kernel, which every x86-64 runs: two lanes per vector.
#include "fractal/EscapeKernels.h"
#include "fractal/LaneLoop.h"

#include <emmintrin.h>

namespace {

// Does the lane operations on two doubles per register. A condition here is a whole vector, each
// lane all ones or all zeros, so lane bits are widened by laneMask before they can clear or blend
// lanes.
struct Sse2 {
    using Vec = __m128d;
    using Cmp = __m128d;
    static constexpr int width = 2;

    static Vec broadcast(double value) { return _mm_set1_pd(value); }
    static Cmp noLanes() { return _mm_setzero_pd(); }
    static Cmp notBelow(Vec s, Vec limit) { return _mm_cmpnlt_pd(s, limit); }
    static Cmp absAbove(Vec v, Vec limit) {
        // -0.0 has only the sign bit set; clearing that bit leaves |v|.
        return _mm_cmpgt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), v), limit);
    }
    static Cmp either(Cmp a, Cmp b) { return _mm_or_pd(a, b); }
    static unsigned bits(Cmp c) { return static_cast<unsigned>(_mm_movemask_pd(c)); }
    static Cmp laneMask(unsigned lanes) {
        // The high half is the first argument: lanes = 2 gives (-1, 0), all ones in lane 1.
        return _mm_castsi128_pd(_mm_set_epi64x((lanes & 2u) != 0 ? -1 : 0, (lanes & 1u) != 0 ? -1 : 0));
    }
    static Cmp without(Cmp c, unsigned lanes) { return _mm_andnot_pd(laneMask(lanes), c); }
    static Vec select(Vec v, unsigned lanes, Vec w) {
        const Cmp mask = laneMask(lanes);
        return _mm_or_pd(_mm_and_pd(mask, w), _mm_andnot_pd(mask, v));
    }
    // For lanes 1 or 3 the plain load already has src[0] in lane 0.
    static Vec expand(Vec v, unsigned lanes, const double* src) {
        // Only lane 1 alone takes src[0] away from its own slot.
        const Vec moved = lanes == 2u ? _mm_set1_pd(src[0]) : _mm_loadu_pd(src);
        return select(v, lanes, moved);
    }
    static void store(double* out, Vec v) { _mm_storeu_pd(out, v); }
};

} // namespace

long long runSse2Kernel(const EvalParams& params, PointFeed& feed, int* indexes,
                        const int* indexOfCount) {
    // The flag is a template argument, so the mode is tested here once, not in each pass.
    if (params.colourMode == 7)
        return runLanes<Sse2, 3, true>(params, feed, indexes, indexOfCount);
    return runLanes<Sse2, 3, false>(params, feed, indexes, indexOfCount);
}
