// The compiler-neutral pieces: bit counts.
#include "fractal/platform/Compiler.h"

#include <gtest/gtest.h>

namespace {

// Each row holds a value, the index of its lowest set bit and its number of set bits: 0x00010100
// has bits 8 and 16, giving 8 and 2.
TEST(Compiler, BitCountsOfATableOfValues) {
    const struct {
        unsigned value;
        int lowest, count;
    } cases[] = {
        {1u, 0, 1}, {0x80000000u, 31, 1}, {0xf0u, 4, 4}, {0xffffffffu, 0, 32}, {0x00010100u, 8, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(lowestSetBit(c.value), c.lowest) << c.value;
        EXPECT_EQ(setBitCount(c.value), c.count) << c.value;
    }
}

} // namespace
