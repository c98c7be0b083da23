// The deep lanes' step loop, written once over groups of native vectors and compiled once per instruction set.
// Included by one file per instruction set; everything here has internal
// linkage, so no copy built for one instruction set can stand in for another.
#pragma once

#include "fractal/DeepLanes.h"
#include "fractal/DeepSkip.h"
#include "fractal/PerturbedStep.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The deepLaneCount lanes as groups of `width` lanes, one native vector each:
// vectors wider than the instruction set's would be split by the compiler,
// and their comparisons taken apart lane by lane.
template <int width>
struct LaneGroups {
    typedef double Vec __attribute__((vector_size(8 * width)));
    static constexpr std::size_t groups = deepLaneCount / width;

    Vec v[groups];

    void load(const double* p) { __builtin_memcpy(v, p, sizeof v); }
    void store(double* p) const { __builtin_memcpy(p, v, sizeof v); }

    // Each lane's entry `step` of its own array: loads and inserts, which
    // beat gathers here.
    __attribute__((always_inline)) void loadEntries(const double* const* arrays, int step) {
        for (std::size_t g = 0; g < groups; ++g)
            for (int l = 0; l < width; ++l)
                v[g][l] = arrays[g * width + std::size_t(l)][step];
    }
};

// Both parts of each lane's reference entry `step`: one load per lane,
// then unpacking into a vector of real parts and one of imaginary parts.
template <int width>
__attribute__((always_inline)) inline void loadReference(LaneGroups<width>& re,
                                                         LaneGroups<width>& im,
                                                         const double* const* z, int step) {
    for (std::size_t g = 0; g < LaneGroups<width>::groups; ++g) {
        const double* const* lane = z + g * width;
        const std::size_t at = 2 * static_cast<std::size_t>(step);
#if defined(__AVX512F__)
        if constexpr (width == 8) {
            __m512d even = _mm512_castpd128_pd512(_mm_loadu_pd(lane[0] + at));
            __m512d odd = _mm512_castpd128_pd512(_mm_loadu_pd(lane[1] + at));
            even = _mm512_insertf64x2(even, _mm_loadu_pd(lane[2] + at), 1);
            odd = _mm512_insertf64x2(odd, _mm_loadu_pd(lane[3] + at), 1);
            even = _mm512_insertf64x2(even, _mm_loadu_pd(lane[4] + at), 2);
            odd = _mm512_insertf64x2(odd, _mm_loadu_pd(lane[5] + at), 2);
            even = _mm512_insertf64x2(even, _mm_loadu_pd(lane[6] + at), 3);
            odd = _mm512_insertf64x2(odd, _mm_loadu_pd(lane[7] + at), 3);
            // Two-source permutes rather than unpacks: GCC 12's unpack
            // intrinsics start from an undefined vector and warn of it.
            const __m512i reals = _mm512_set_epi64(14, 6, 12, 4, 10, 2, 8, 0);
            const __m512i imaginaries = _mm512_set_epi64(15, 7, 13, 5, 11, 3, 9, 1);
            re.v[g] = _mm512_permutex2var_pd(even, reals, odd);
            im.v[g] = _mm512_permutex2var_pd(even, imaginaries, odd);
            continue;
        }
#endif
#if defined(__AVX2__)
        if constexpr (width == 4) {
            const __m256d even =
                _mm256_set_m128d(_mm_loadu_pd(lane[2] + at), _mm_loadu_pd(lane[0] + at));
            const __m256d odd =
                _mm256_set_m128d(_mm_loadu_pd(lane[3] + at), _mm_loadu_pd(lane[1] + at));
            re.v[g] = _mm256_unpacklo_pd(even, odd);
            im.v[g] = _mm256_unpackhi_pd(even, odd);
            continue;
        }
#endif
#if defined(__SSE2__)
        if constexpr (width == 2) {
            const __m128d even = _mm_loadu_pd(lane[0] + at), odd = _mm_loadu_pd(lane[1] + at);
            re.v[g] = _mm_unpacklo_pd(even, odd);
            im.v[g] = _mm_unpackhi_pd(even, odd);
            continue;
        }
#endif
        for (int l = 0; l < width; ++l) {
            re.v[g][l] = lane[l][at];
            im.v[g][l] = lane[l][at + 1];
        }
    }
}

// One bit per lane, lane 0 lowest: a < b, and !(a < b) (which a NaN
// satisfies). Comparisons straight into bits: the instruction sets'
// own mask or move-mask forms, with no vector of all-ones lanes between.
template <int width>
struct LaneBits {
    using Vec = typename LaneGroups<width>::Vec;

    __attribute__((always_inline)) static unsigned less(const Vec& a, const Vec& b) {
#if defined(__AVX512F__)
        if constexpr (width == 8)
            return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ);
#endif
#if defined(__AVX2__)
        if constexpr (width == 4)
            return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_LT_OQ)));
#endif
#if defined(__SSE2__)
        if constexpr (width == 2)
            return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(a, b)));
#endif
        unsigned bits = 0;
        for (int l = 0; l < width; ++l)
            bits |= static_cast<unsigned>(a[l] < b[l]) << l;
        return bits;
    }

    __attribute__((always_inline)) static unsigned notLess(const Vec& a, const Vec& b) {
#if defined(__AVX512F__)
        if constexpr (width == 8)
            return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ);
#endif
#if defined(__AVX2__)
        if constexpr (width == 4)
            return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_NLT_UQ)));
#endif
#if defined(__SSE2__)
        if constexpr (width == 2)
            return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpnlt_pd(a, b)));
#endif
        unsigned bits = 0;
        for (int l = 0; l < width; ++l)
            bits |= static_cast<unsigned>(!(a[l] < b[l])) << l;
        return bits;
    }
};

// A lane that reported after a step, taken on here as deep::Walk would take
// it (finishStep, then advance, while something is due), as long as all it
// needs are rebases and runs of the table that keep z in the double range.
// Every return to the walk (false) leaves the lane just after a step or a
// run, where the walk's finishStep comes next; true: plain steps are next.
inline bool settleInPlace(DeepLaneState& s, int l) {
    for (;;) {
        const DeepLaneState::Orbit& o = s.orbit[l];
        const long long m = s.m[l];
        const double* Z = o.z + 2 * m;
        const double zx = s.zx[l], zy = s.zy[l];
        const double fx = Z[0] + zx, fy = Z[1] + zy;
        const double r2 = fx * fx + fy * fy;
        const double z2 = zx * zx + zy * zy;
        if (s.remaining[l] < 0.0 || !(r2 < s.bailout) || !(z2 >= deepSmallestDoubleNorm))
            return false; // the limit, an escape, or extended range
        const bool atEnd = m == o.last;
        const double stop = o.stop[m];
        // Infinity marks the end, and an entry near the bailout, whose escape
        // the walk decides on the exact gap.
        if (stop == HUGE_VAL && !(atEnd && !o.lastNearBailout))
            return false;
        if (r2 < z2 || atEnd) {
            if (!(r2 >= deepSmallestDoubleNorm))
                return false; // the rebased value needs extended range
            s.zx[l] = fx;
            s.zy[l] = fy;
            s.orbit[l] = s.rebased[l];
            s.m[l] = 0; // no run starts at 0: a plain step is next
            return true;
        }
        if (!(z2 < stop))
            return true;
        const int level = longestRun(*o.table, m, s.remaining[l], z2);
        if (level == 0)
            return true;
        double x = zx, y = zy;
        if (!runInDoubles(runAt(*o.table, m, level), x, y, s.cx[l], s.cy[l], s.cExponent[l]))
            return false;
        const long long length = 1LL << level;
        s.zx[l] = x;
        s.zy[l] = y;
        s.m[l] = m + length;
        s.remaining[l] -= static_cast<double>(length);
        s.skipped[l] += length;
        ++s.skips[l];
    }
}

// The lanes that reported after the loop's step `steps` (`reported`, the
// state stored in `s`), settled in place where they can be. Lanes that
// go on with plain steps get their addresses, reference values and start
// anew; returns the lanes that must go back to the walk.
__attribute__((noinline)) inline unsigned settleReported(DeepLaneState& s, unsigned reported,
                                                         int steps, double* Zx, double* Zy,
                                                         const double** z,
                                                         const double** stops,
                                                         long long* start) {
    unsigned due = 0;
    for (; reported != 0; reported &= reported - 1) {
        const int l = __builtin_ctz(reported);
        s.m[l] = start[l] + steps;
        if (!settleInPlace(s, l)) {
            due |= 1u << l;
            continue;
        }
        const DeepLaneState::Orbit& o = s.orbit[l];
        const std::size_t m = static_cast<std::size_t>(s.m[l]);
        Zx[l] = o.z[2 * m];
        Zy[l] = o.z[2 * m + 1];
        // Addressed by the loop's step count like every lane: the entry the
        // lane stands on is read at this step, though it may lie before it.
        const std::uintptr_t back = static_cast<std::uintptr_t>(steps);
        z[l] = reinterpret_cast<const double*>(reinterpret_cast<std::uintptr_t>(o.z + 2 * m) -
                                               back * 2 * sizeof(double));
        stops[l] = reinterpret_cast<const double*>(
            reinterpret_cast<std::uintptr_t>(o.stop + m) - back * sizeof(double));
        start[l] = s.m[l] - steps;
    }
    return due;
}

// Every active lane steps on together until one of them must go back to
// the walk or `maxSteps` steps are done, the vectors in registers
// throughout; each lane's arrays are read from where it stands, at the
// step count. Lanes that report for a rebase or a run are settled in place
// on the way. Returns the steps taken.
template <int width>
int stepLanes(DeepLaneState& s, int maxSteps, unsigned& due) {
    using Lanes = LaneGroups<width>;
    using Vec = typename Lanes::Vec;
    using Bits = LaneBits<width>;
    constexpr std::size_t groups = Lanes::groups;
    if (maxSteps > deepLaneMaxSteps)
        maxSteps = deepLaneMaxSteps;
    const double* z[deepLaneCount];
    const double* stops[deepLaneCount];
    long long start[deepLaneCount];
    unsigned activeBits = 0;
    for (int l = 0; l < deepLaneCount; ++l) {
        z[l] = s.orbit[l].z + 2 * s.m[l];
        stops[l] = s.orbit[l].stop + s.m[l];
        start[l] = s.m[l];
        activeBits |= static_cast<unsigned>(s.active[l] != 0.0) << l;
    }
    Lanes zx, zy, addX, addY, active, remaining, Zx, Zy, stop;
    zx.load(s.zx);
    zy.load(s.zy);
    addX.load(s.addX);
    addY.load(s.addY);
    active.load(s.active);
    remaining.load(s.remaining);
    loadReference(Zx, Zy, z, 0);
    const Vec zero = Vec{};
    const Vec bailout = zero + s.bailout;
    const Vec smallest = zero + deepSmallestDoubleNorm;
    int steps = 0;
    due = 0;
    while (steps < maxSteps) {
        for (std::size_t g = 0; g < groups; ++g) {
            perturbedStep(Zx.v[g], Zy.v[g], zx.v[g], zy.v[g], addX.v[g], addY.v[g]);
        }
        ++steps;
        loadReference(Zx, Zy, z, steps);
        stop.loadEntries(stops, steps);
        unsigned reported = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            remaining.v[g] -= active.v[g];
            const Vec fx = Zx.v[g] + zx.v[g], fy = Zy.v[g] + zy.v[g];
            const Vec r2 = fx * fx + fy * fy;
            const Vec z2 = zx.v[g] * zx.v[g] + zy.v[g] * zy.v[g];
            // !(r2 < bailout) rather than r2 >= bailout: a NaN reports too.
            reported |= (Bits::less(remaining.v[g], zero) | Bits::notLess(r2, bailout) |
                         Bits::less(r2, z2) | Bits::less(z2, smallest) |
                         Bits::less(z2, stop.v[g]))
                         << static_cast<unsigned>(g * width);
        }
        reported &= activeBits;
        if (reported != 0) {
            // Through memory, so that the loop keeps its vectors in registers.
            alignas(64) double Zxs[deepLaneCount], Zys[deepLaneCount];
            zx.store(s.zx);
            zy.store(s.zy);
            remaining.store(s.remaining);
            Zx.store(Zxs);
            Zy.store(Zys);
            due = settleReported(s, reported, steps, Zxs, Zys, z, stops, start);
            zx.load(s.zx);
            zy.load(s.zy);
            remaining.load(s.remaining);
            if (due != 0)
                break;
            Zx.load(Zxs);
            Zy.load(Zys);
        }
    }
    for (int l = 0; l < deepLaneCount; ++l)
        s.m[l] = s.active[l] != 0.0 ? start[l] + steps : s.m[l];
    zx.store(s.zx);
    zy.store(s.zy);
    remaining.store(s.remaining);
    return steps;
}

} // namespace
