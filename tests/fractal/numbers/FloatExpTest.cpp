// Extended-range numbers against MPFR: each operation rounds once, as a double would with an unbounded exponent.
#include "fractal/numbers/FloatExp.h"
#include "fractal/deep/DeepWalk.h"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A FloatExp, or the correctly rounded result of an operation, held exactly
// in MPFR: 53 bits hold any double's mantissa, and MPFR's exponent range
// far exceeds what the table reaches.
class Exact {
public:
    Exact() { mpfr_init2(value, 53); }
    explicit Exact(FloatExp x) : Exact() {
        mpfr_set_d(value, x.mantissa, MPFR_RNDN);
        mpfr_mul_2si(value, value, x.exponent, MPFR_RNDN);
    }
    ~Exact() { mpfr_clear(value); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;

    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

std::string text(FloatExp x) {
    std::ostringstream s;
    s.precision(17);
    s << x.mantissa << " * 2^" << x.exponent;
    return s.str();
}

// Values about the edges of the double range and far beyond them.
std::vector<FloatExp> edgeValues() {
    return {
        FloatExp(0.0),
        FloatExp(1.0),
        FloatExp(-1.0),
        FloatExp(1.0 + DBL_EPSILON),
        FloatExp(0.1),
        FloatExp(-7.25e-300),
        FloatExp(std::ldexp(1.0, -1074)), // the smallest subnormal
        FloatExp(std::ldexp(-3.0, -1074)),
        FloatExp(std::nextafter(DBL_MIN, 0.0)), // the largest subnormal
        FloatExp(DBL_MIN),
        FloatExp(DBL_MAX),
        FloatExp(-DBL_MAX),
        FloatExp(0.75, 1025),  // just beyond the double range
        FloatExp(-0.6, -1080), // below the subnormals
        FloatExp(1.0 / 3.0, -5000),
        FloatExp(0.78539816339744828, 5000),
        FloatExp(0.9, -1000000),
        FloatExp(-0.55, 1000000),
        FloatExp(0.5 + DBL_EPSILON / 4, -1023), // a mantissa with its last bit set
    };
}

bool normalised(FloatExp x) {
    const double m = std::fabs(x.mantissa);
    return x.mantissa == 0.0 ? x.exponent == 0 : (m >= 0.5 && m < 1.0);
}

// got must be exactly the value MPFR rounded, and normalised.
void expectRoundedAs(FloatExp got, Exact& expected, const std::string& what) {
    Exact g(got);
    EXPECT_TRUE(mpfr_equal_p(g.get(), expected.get()))
        << what << ": got " << text(got) << ", expected " << mpfr_get_d(expected.get(), MPFR_RNDN)
        << " (binary exponent " << mpfr_get_exp(expected.get()) << ")";
    EXPECT_TRUE(normalised(got)) << what << ": " << text(got);
}

TEST(FloatExp, ArithmeticRoundsOnceLikeAnUnboundedDouble) {
    const std::vector<FloatExp> values = edgeValues();
    for (const FloatExp& a : values)
        for (const FloatExp& b : values) {
            const std::string pair = text(a) + " and " + text(b);
            Exact ea(a), eb(b), expected;
            mpfr_add(expected.get(), ea.get(), eb.get(), MPFR_RNDN);
            expectRoundedAs(a + b, expected, "sum of " + pair);
            mpfr_sub(expected.get(), ea.get(), eb.get(), MPFR_RNDN);
            expectRoundedAs(a - b, expected, "difference of " + pair);
            mpfr_mul(expected.get(), ea.get(), eb.get(), MPFR_RNDN);
            expectRoundedAs(a * b, expected, "product of " + pair);
            if (!b.isZero()) {
                mpfr_div(expected.get(), ea.get(), eb.get(), MPFR_RNDN);
                expectRoundedAs(a / b, expected, "quotient of " + pair);
            }
            EXPECT_EQ(a < b, mpfr_less_p(ea.get(), eb.get()) != 0) << pair;
        }
}

TEST(FloatExp, RootsAndMagnitudesAreExactlyRounded) {
    for (const FloatExp& a : edgeValues()) {
        Exact ea(a), expected;
        mpfr_abs(expected.get(), ea.get(), MPFR_RNDN);
        expectRoundedAs(fabsExp(a), expected, "magnitude of " + text(a));
        mpfr_sqrt(expected.get(), expected.get(), MPFR_RNDN);
        expectRoundedAs(sqrtExp(fabsExp(a)), expected, "root of " + text(a));
    }
}

// As a double, a value rounds to the nearest double, subnormals included:
// zero below half the smallest subnormal, infinity from DBL_MAX plus half
// an ulp on. scaledBy moves the value by a power of two first.
TEST(FloatExp, ConvertsToTheNearestDoubleAtTheRangesEdges) {
    const std::vector<int> shifts = {0, 1100, -1100, 53};
    std::vector<FloatExp> values = edgeValues();
    for (const FloatExp& extra :
         {FloatExp(0.5, -1074),                   // half the smallest subnormal: ties to 0
          FloatExp(0.75, -1073),                  // 1.5 smallest subnormals: ties to 2
          FloatExp(0.5 + DBL_EPSILON, -1074),     // just above half: rounds up
          FloatExp(1.0 - DBL_EPSILON / 4, 1024)}) // DBL_MAX plus half an ulp: infinity
        values.push_back(extra);
    for (const FloatExp& a : values)
        for (const int shift : shifts) {
            Exact e(a);
            mpfr_mul_2si(e.get(), e.get(), shift, MPFR_RNDN);
            const double expected = mpfr_get_d(e.get(), MPFR_RNDN);
            const double got = shift == 0 ? a.toDouble() : a.scaledBy(shift);
            EXPECT_EQ(got, expected) << text(a) << " shifted by " << shift;
            EXPECT_EQ(std::signbit(got), std::signbit(expected))
                << text(a) << " shifted by " << shift;
        }
}

// The walk's shortcuts in extended range decide as the full computation
// would, for parts on either side of their bounds: zeros, parts far apart,
// and exponents around the double range's floor.
TEST(FloatExp, ExtendedRangeShortcutsAgreeWithTheFullComputation) {
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> mantissa(0.5, 1.0);
    const auto part = [&](int exponent) {
        if (random() % 16 == 0)
            return FloatExp();
        const double m = mantissa(random);
        return FloatExp(random() % 2 ? m : -m, exponent);
    };
    const auto spread = [&](int from, int to) {
        return from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1));
    };
    const auto same = [](const FloatExp& a, const FloatExp& b) {
        return std::memcmp(&a.mantissa, &b.mantissa, sizeof a.mantissa) == 0 &&
               a.exponent == b.exponent;
    };
    int skipped = 0;
    for (int i = 0; i < 200000; ++i) {
        const int e = spread(-506, -494);
        const ComplexExp value{part(e), part(e - spread(0, 70))};
        const ComplexExp swapped{value.im, value.re};
        for (const ComplexExp& v : {value, swapped})
            ASSERT_EQ(deep::belowSmallestDoubleNorm(v), v.norm() < FloatExp(deepSmallestDoubleNorm))
                << text(v.re) << " " << text(v.im);

        const int ze = spread(-700, -400);
        const ComplexExp z{part(ze), part(ze - spread(0, 80))};
        const ComplexExp sum{part(2 * ze + spread(40, 70)), part(2 * ze + spread(40, 70))};
        if (!deep::squareNegligibleBeside(z, sum))
            continue;
        ++skipped;
        const ComplexExp full = sum + z * z;
        ASSERT_TRUE(same(full.re, sum.re) && same(full.im, sum.im))
            << "z " << text(z.re) << " " << text(z.im) << ", sum " << text(sum.re) << " "
            << text(sum.im);
    }
    EXPECT_GT(skipped, 1000); // the shortcut was put to the test
}

} // namespace
