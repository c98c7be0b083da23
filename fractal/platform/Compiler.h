// What differs between compilers: forced inlining, bit counts, the optimiser barrier, the spin-wait hint and the lane vectors.
#pragma once

#include <cstddef>

// Forced inlining and its opposite, for the vector loops' phases, and a
// request to unroll the loop that follows eight times.
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define FRACTAL_ALWAYS_INLINE __forceinline
#define FRACTAL_NOINLINE __declspec(noinline)
#define FRACTAL_UNROLL_8
#else
#define FRACTAL_ALWAYS_INLINE inline __attribute__((always_inline))
#define FRACTAL_NOINLINE __attribute__((noinline))
#define FRACTAL_UNROLL_8 _Pragma("GCC unroll 8")
#endif

// Vectors of lanes with arithmetic written as for numbers: GCC's and
// Clang's vector extensions, which also pass to the instruction sets'
// intrinsics (FRACTAL_NATIVE_VECTORS); elsewhere (MSVC), and wherever
// FRACTAL_PORTABLE_VECTORS asks for it (the sanitizer build of
// scripts/test does, so that this form is tested too), plain arrays that
// give the same results lane by lane.
#if (defined(_MSC_VER) && !defined(__clang__)) || defined(FRACTAL_PORTABLE_VECTORS)
#define FRACTAL_NATIVE_VECTORS 0
#else
#define FRACTAL_NATIVE_VECTORS 1
#endif

// Internal linkage: the vector kernels' files include this too, compiled
// for their own instruction sets, and no copy of theirs may stand in for
// another file's.
namespace {

// The index of the lowest set bit of a nonzero value.
FRACTAL_ALWAYS_INLINE int lowestSetBit(unsigned value) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index;
    _BitScanForward(&index, value);
    return static_cast<int>(index);
#else
    return __builtin_ctz(value);
#endif
}

FRACTAL_ALWAYS_INLINE int setBitCount(unsigned value) {
#if defined(_MSC_VER) && !defined(__clang__)
    return static_cast<int>(__popcnt(value));
#else
    return __builtin_popcount(value);
#endif
}

// v itself, as a value the optimiser cannot see through, so that it
// recomputes what follows from v instead of keeping earlier results alive.
template <class V>
FRACTAL_ALWAYS_INLINE V opaqueToOptimiser(V v) {
#if defined(_MSC_VER) && !defined(__clang__)
    return v; // MSVC has no such barrier; only register pressure is at stake
#else
    asm("" : "+v"(v));
    return v;
#endif
}

#if FRACTAL_NATIVE_VECTORS

// GCC takes a vector size that depends on a template parameter, but not an
// element type that does: one definition for each element type.
template <class T, int n>
struct NativeLanes;
template <int n>
struct NativeLanes<double, n> {
    typedef double type __attribute__((vector_size(8 * n)));
};
template <int n>
struct NativeLanes<long long, n> {
    typedef long long type __attribute__((vector_size(8 * n)));
};

template <class T, int n>
using LaneVector = typename NativeLanes<T, n>::type;

// Each lane of `a` where `chosen` is all ones, of `b` where it is zero.
template <class M, class V>
FRACTAL_ALWAYS_INLINE V blend(const M& chosen, const V& a, const V& b) {
    return chosen ? a : b;
}

#else

// Comparisons give all ones (-1) or zero in each lane of a vector of long
// long, as the vector extensions do.
template <class T, int n>
struct LaneVector {
    using Mask = LaneVector<long long, n>;
    T lane[static_cast<std::size_t>(n)];

    FRACTAL_ALWAYS_INLINE T& operator[](int i) { return lane[i]; }
    FRACTAL_ALWAYS_INLINE const T& operator[](int i) const { return lane[i]; }

    // A number stands for a vector of it in every lane.
    FRACTAL_ALWAYS_INLINE static LaneVector all(T value) {
        LaneVector r;
        for (int i = 0; i < n; ++i)
            r.lane[i] = value;
        return r;
    }

// Loops written out, with no function call per lane, for the optimiser to
// turn into vector code.
#define FRACTAL_LANE_OPERATOR(op, Result, lane_value)                                         \
    friend FRACTAL_ALWAYS_INLINE Result operator op(const LaneVector& a, const LaneVector& b) { \
        Result r;                                                                             \
        for (int i = 0; i < n; ++i)                                                           \
            r.lane[i] = lane_value;                                                           \
        return r;                                                                             \
    }                                                                                         \
    friend FRACTAL_ALWAYS_INLINE Result operator op(const LaneVector& a, T b) {                \
        return a op all(b);                                                                   \
    }                                                                                         \
    friend FRACTAL_ALWAYS_INLINE Result operator op(T a, const LaneVector& b) {                \
        return all(a) op b;                                                                   \
    }
    FRACTAL_LANE_OPERATOR(+, LaneVector, a.lane[i] + b.lane[i])
    FRACTAL_LANE_OPERATOR(-, LaneVector, a.lane[i] - b.lane[i])
    FRACTAL_LANE_OPERATOR(*, LaneVector, a.lane[i] * b.lane[i])
    FRACTAL_LANE_OPERATOR(/, LaneVector, a.lane[i] / b.lane[i])
    FRACTAL_LANE_OPERATOR(&, LaneVector, a.lane[i] & b.lane[i])
    FRACTAL_LANE_OPERATOR(==, Mask, a.lane[i] == b.lane[i] ? -1 : 0)
    FRACTAL_LANE_OPERATOR(!=, Mask, a.lane[i] != b.lane[i] ? -1 : 0)
    FRACTAL_LANE_OPERATOR(<, Mask, a.lane[i] < b.lane[i] ? -1 : 0)
#undef FRACTAL_LANE_OPERATOR

    friend FRACTAL_ALWAYS_INLINE LaneVector operator-(const LaneVector& a) {
        LaneVector r;
        for (int i = 0; i < n; ++i)
            r.lane[i] = -a.lane[i];
        return r;
    }
};

template <class M, class V>
FRACTAL_ALWAYS_INLINE V blend(const M& chosen, const V& a, const V& b) {
    V r;
    for (int i = 0; i < static_cast<int>(sizeof a.lane / sizeof a.lane[0]); ++i)
        r[i] = chosen[i] != 0 ? a[i] : b[i];
    return r;
}

#endif

} // namespace

// A hint to the processor that this thread spins, waiting.
void spinPause();

