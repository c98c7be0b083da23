// The AVX2 escape-time kernel: four lanes per vector.
#include "fractal/kernels/EscapeKernels.h"
#include "fractal/vectors/VectorAvx2.h"
#include "fractal/kernels/LaneLoop.h"

#include <immintrin.h>

namespace {

// For each 4-bit lane mask, the 32-bit source slots that move src[0], src[1],
// ... into the masked lanes, lowest first; AVX2 has no expand instruction.
struct ExpandTable {
    int slots[16][8];
    constexpr ExpandTable() : slots() {
        for (int mask = 0; mask < 16; ++mask) {
            int next = 0;
            for (int lane = 0; lane < 4; ++lane) {
                // Unmasked lanes name source 0 only as a filler, which expand's select discards.
                // Mask 1010 in binary gives slots 0 1 0 1 0 1 2 3: lane 1 takes src[0] and lane 3
                // takes src[1].
                const int from = (mask >> lane) & 1 ? next++ : 0;
                slots[mask][2 * lane] = 2 * from;
                slots[mask][2 * lane + 1] = 2 * from + 1;
            }
        }
    }
};

constexpr ExpandTable expandTable;

// The operations LaneLoop.h asks for, on four doubles. Conditions are full-width vector masks
// here, so limiting one to some lanes is a bitwise and.
struct Avx2 {
    using Vec = F64x4;
    using Cmp = __m256d; // all ones in the lanes that hold
    using Count = __m256i;
    static constexpr int width = 4;

    static Vec broadcast(double value) { return Vec::broadcast(value); }
    static Vec load(const double* p) { return Vec::load(p); }
    static void store(double* out, Vec v) { v.store(out); }

    static Cmp noLanes() { return _mm256_setzero_pd(); }
    static Cmp fromBits(unsigned b) { return Vec::maskOf(b); }
    static unsigned bits(Cmp c) { return static_cast<unsigned>(_mm256_movemask_pd(c)); }
    static Cmp either(Cmp a, Cmp b) { return _mm256_or_pd(a, b); }
    static Cmp without(Cmp c, unsigned lanes) { return _mm256_andnot_pd(fromBits(lanes), c); }
    // The unordered predicate also holds for NaN, so an orbit that has become NaN counts as
    // escaped.
    static Cmp notBelow(Vec s, Vec limit) { return _mm256_cmp_pd(s.v, limit.v, _CMP_NLT_UQ); }
    static Cmp notBelowIn(Cmp m, Vec s, Vec limit) { return _mm256_and_pd(m, notBelow(s, limit)); }
    static Cmp absAboveIn(Cmp m, Vec v, Vec limit) {
        // -0.0 has only the sign bit set, so clearing that bit leaves the absolute value.
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v.v);
        return _mm256_and_pd(m, _mm256_cmp_pd(magnitude, limit.v, _CMP_GT_OQ));
    }

    static Vec select(Vec v, unsigned lanes, Vec w) { return merge(v, fromBits(lanes), w); }
    static Vec merge(Vec v, Cmp m, Vec w) { return _mm256_blendv_pd(v.v, w.v, m); }
    static Vec expand(Vec v, unsigned lanes, const double* src) {
        const __m256i slots =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(expandTable.slots[lanes]));
        // Reads four doubles however few lanes are set, so src needs readable room past its last
        // value; Survivors pads its arrays for this.
        const __m256i loaded = _mm256_castpd_si256(_mm256_loadu_pd(src));
        return select(v, lanes, _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(loaded, slots)));
    }

    // A lane that holds is -1 as a count.
    static Count noCounts() { return _mm256_setzero_si256(); }
    // Subtracting the mask adds one where it holds: 5 - (-1) = 6; other lanes subtract 0.
    static Count countUp(Count n, Cmp m) { return _mm256_sub_epi64(n, _mm256_castpd_si256(m)); }
    static void storeCounts(long long* out, Count n) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), n);
    }

    static Vec min(Vec a, Vec b) { return _mm256_min_pd(a.v, b.v); }
    static double lowest(Vec v) {
        // Halves the vector twice: (7, 3, 9, 5) becomes (7, 3), then 3.
        const __m128d half = _mm_min_pd(_mm256_castpd256_pd128(v.v), _mm256_extractf128_pd(v.v, 1));
        return _mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half)));
    }
    static void colourByCount(int* out, unsigned lanes, Count n, const int* table) {
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        // Turns the lane bits into a mask per 32-bit element: lanes 0101 in binary leaves 1, 0, 4,
        // 0, which equals bit in elements 0 and 2.
        const __m128i set = _mm_and_si128(_mm_set1_epi32(static_cast<int>(lanes)), bit);
        // The gather reads the table for all four lanes, so even the counts of lanes not stored
        // must be valid indexes. The masked store leaves the other entries of out untouched, which
        // matters where a chunk ends inside a vector.
        _mm_maskstore_epi32(out, _mm_cmpeq_epi32(set, bit), _mm256_i64gather_epi32(table, n, 4));
    }
};

} // namespace

long long runAvx2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace) {
    const int* indexOfCount = workspace.indexOfCount;
    // Vectors in flight, as measured fastest on a Zen 5 core: mode 7 carries
    // twice the state, and more vectors of it only spill.
    if (params.colourMode == static_cast<int>(ColourMode::distanceEstimate))
        return runLanes<Avx2, 3, 3, true>(params, feed, indexes, indexOfCount);
    // Four vectors make 16 lanes, both in the refilled loop and in the screening. The derivative
    // is a template argument, so this instance carries no derivative work in its passes.
    return runLanes<Avx2, 4, 4, false>(params, feed, indexes, indexOfCount);
}
