// What differs between compilers: forced inlining, bit counts, the optimiser barrier and the spin-wait hint.
#pragma once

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
template <class V> FRACTAL_ALWAYS_INLINE V opaqueToOptimiser(V v) {
#if defined(_MSC_VER) && !defined(__clang__)
    return v; // MSVC has no such barrier; only register pressure is at stake
#else
    asm("" : "+v"(v));
    return v;
#endif
}

} // namespace

// A hint to the processor that this thread spins, waiting.
void spinPause();
