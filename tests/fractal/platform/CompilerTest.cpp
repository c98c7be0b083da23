// The compiler-neutral pieces: bit counts, and vector features read with the operating system's part.
#include "fractal/platform/Compiler.h"

#include <gtest/gtest.h>

namespace {

TEST(Compiler, BitCountsOfATableOfValues) {
    const struct {
        unsigned value;
        int lowest, count;
    } cases[] = {{1u, 0, 1}, {0x80000000u, 31, 1}, {0xf0u, 4, 4}, {0xffffffffu, 0, 32},
                 {0x00010100u, 8, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(lowestSetBit(c.value), c.lowest) << c.value;
        EXPECT_EQ(setBitCount(c.value), c.count) << c.value;
    }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// GCC's own reading, which also checks what the operating system saves,
// must agree on this machine, whatever it has.
TEST(Compiler, VectorFeaturesAgreeWithTheCompilersReading) {
    EXPECT_EQ(cpuRunsAvx2(), static_cast<bool>(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(cpuRunsAvx512(), __builtin_cpu_supports("avx512f") &&
                                   __builtin_cpu_supports("avx512dq"));
}
#endif

} // namespace
