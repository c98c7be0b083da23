// The reference orbit against a plain MPFR iteration: the same doubles entry for entry, whether one thread computes it or two.
#include "fractal/deep/ReferenceOrbit.h"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Z <- Z^2 + c at `bits` bits, each operation rounded to nearest, until
// |Z|^2 reaches the bailout or after maxIterations + 1 steps: every entry
// rounded to doubles, and in extended range as mantissa and exponent.
struct PlainOrbit {
    std::vector<double> values;
    std::vector<FloatExp> exact; // re, im, re, im, ...
};

FloatExp extended(mpfr_srcptr v) {
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, v, MPFR_RNDN);
    return FloatExp(m, static_cast<std::int32_t>(e));
}

PlainOrbit plainOrbit(const OrbitSeed& seed, long bits, long long maxIterations, int bailout) {
    mpfr_t x, y, cx, cy, x2, y2, xy, r2;
    mpfr_inits2(bits, x, y, cx, cy, x2, y2, xy, r2, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(x, seed.startX.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(y, seed.startY.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(cx, seed.constantX.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(cy, seed.constantY.c_str(), 10, MPFR_RNDN);
    PlainOrbit out;
    for (long long k = 0;; ++k) {
        out.values.push_back(mpfr_get_d(x, MPFR_RNDN));
        out.values.push_back(mpfr_get_d(y, MPFR_RNDN));
        out.exact.push_back(extended(x));
        out.exact.push_back(extended(y));
        mpfr_sqr(x2, x, MPFR_RNDN);
        mpfr_sqr(y2, y, MPFR_RNDN);
        mpfr_add(r2, x2, y2, MPFR_RNDN);
        if ((k > 0 && mpfr_cmp_si(r2, bailout) >= 0) || k > maxIterations)
            break;
        mpfr_mul(xy, x, y, MPFR_RNDN);
        mpfr_sub(x, x2, y2, MPFR_RNDN);
        mpfr_add(x, x, cx, MPFR_RNDN);
        mpfr_mul_2ui(xy, xy, 1, MPFR_RNDN);
        mpfr_add(y, xy, cy, MPFR_RNDN);
    }
    mpfr_clears(x, y, cx, cy, x2, y2, xy, r2, static_cast<mpfr_ptr>(nullptr));
    return out;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct OrbitCase {
    const char* name;
    OrbitSeed seed;
    long bits;
    long long maxIterations;
};

// Short numbers run on one thread, long ones on two: both must give every
// entry of the plain iteration, to the last bit, and stop where it stops.
TEST(ReferenceOrbit, EveryEntryIsThePlainIterationsOnOneThreadOrTwo) {
    const OrbitCase cases[] = {
        {"inside, short numbers", {"0", "0", "-0.75", "0.1"}, 200, 3000},
        {"inside, long numbers", {"0", "0", "-0.75", "0.1"}, 2400, 3000},
        // Long enough for the second thread to join mid-orbit, after the
        // first steps are timed alone, and for its own timed steps.
        {"inside, long numbers, long orbit", {"0", "0", "-0.1", "0.1"}, 2400, 20000},
        {"escaping, long numbers", {"0", "0", "0.2501", "0.00001"}, 3000, 100000},
        {"escaping, short numbers", {"0", "0", "0.26", "0.0015"}, 100, 100000},
        {"Julia start, long numbers", {"0.3", "-0.45", "-0.8", "0.156"}, 1800, 2000},
    };
    for (const OrbitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceOrbit orbit;
        ASSERT_TRUE(computeReferenceOrbit(c.seed, c.bits, c.maxIterations, 4, orbit));
        const PlainOrbit plain = plainOrbit(c.seed, c.bits, c.maxIterations, 4);
        ASSERT_EQ(orbit.values.size(), plain.values.size());
        for (std::size_t i = 0; i < plain.values.size(); ++i)
            ASSERT_TRUE(sameBits(orbit.values[i], plain.values[i])) << "value " << i;
    }
}

// Values below the double range (an orbit from a tiny start squaring
// towards 0) come back whole from at(); the others as their doubles.
TEST(ReferenceOrbit, EntriesBelowTheDoubleRangeKeepTheirExtendedValue) {
    const OrbitSeed seed{"3e-200", "-2e-200", "0", "0"};
    for (long bits : {300L, 2000L}) {
        SCOPED_TRACE(bits);
        ReferenceOrbit orbit;
        ASSERT_TRUE(computeReferenceOrbit(seed, bits, 6, 4, orbit));
        const PlainOrbit plain = plainOrbit(seed, bits, 6, 4);
        ASSERT_EQ(orbit.length(), 8);
        EXPECT_FALSE(orbit.tiny.empty());
        for (long long m = 0; m < orbit.length(); ++m) {
            const ComplexExp z = orbit.at(m);
            const FloatExp& re = plain.exact[static_cast<std::size_t>(2 * m)];
            const FloatExp& im = plain.exact[static_cast<std::size_t>(2 * m + 1)];
            EXPECT_TRUE(sameBits(z.re.mantissa, re.mantissa) && z.re.exponent == re.exponent)
                << "re of " << m;
            EXPECT_TRUE(sameBits(z.im.mantissa, im.mantissa) && z.im.exponent == im.exponent)
                << "im of " << m;
        }
    }
}

TEST(ReferenceOrbit, ACancelledComputationLeavesNothing) {
    std::atomic<bool> cancel{true};
    for (long bits : {200L, 4000L}) {
        ReferenceOrbit orbit;
        EXPECT_FALSE(
            computeReferenceOrbit({"0", "0", "-0.75", "0.1"}, bits, 1000000, 4, orbit, &cancel));
        EXPECT_EQ(orbit.length(), 0);
    }
}

} // namespace
