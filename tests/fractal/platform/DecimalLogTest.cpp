// The Windows build's decimal logarithm, held to glibc's on Linux, where it runs over glibc's log.
#include "fractal/platform/DecimalLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

double fromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

void expectSameAsTheLibrary(double x) {
    const double want = std::log10(x), got = log10OverLog(x);
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << x;
    else
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0)
            << std::hexfloat << x << ": " << got << " against " << want;
}

TEST(DecimalLog, EqualsTheCLibrarysBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, -0.0, -1.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1.0,
                     10.0, 1e-300, 4.0, 0.1, DBL_MIN, DBL_TRUE_MIN, DBL_MAX, 1e22, 1e23})
        expectSameAsTheLibrary(x);
    // Every binade, subnormal ones included, and every bit pattern's share.
    uint64_t state = 88172645463325252ULL;
    for (int k = 0; k < 3000000; ++k) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double x = fromBits(state & 0x7fffffffffffffffULL);
        if (std::isfinite(x))
            expectSameAsTheLibrary(x);
        if (::testing::Test::HasFailure())
            break;
    }
}

} // namespace
