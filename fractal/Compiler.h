// What differs between compilers: forced inlining, bit counts, the spin-wait hint and the processor's vector features.
#pragma once

// Forced inlining and its opposite, for the vector loops' phases.
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define FRACTAL_ALWAYS_INLINE __forceinline
#define FRACTAL_NOINLINE __declspec(noinline)
#else
#define FRACTAL_ALWAYS_INLINE inline __attribute__((always_inline))
#define FRACTAL_NOINLINE __attribute__((noinline))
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

} // namespace

// A hint to the processor that this thread spins, waiting.
void spinPause();

// Whether this processor and its operating system run AVX2 code, and
// AVX-512 F and DQ code: the processor's feature bits and the registers'
// state that the operating system saves on a switch (XCR0) alike.
bool cpuRunsAvx2();
bool cpuRunsAvx512();
