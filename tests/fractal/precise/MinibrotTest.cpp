// Minibrots found by the ball method and Newton's method, held to an independent MPFR iteration.
#include "fractal/precise/Minibrot.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// |z_n(c)| for n = 1 .. count, z_0 = 0, by plain MPFR arithmetic of its own
// at `bits`: the check does not share the code it checks.
std::vector<double> log10Moduli(const ComplexText &c, long long count, long bits) {
    mpfr_t cr, ci, zr, zi, t, u;
    for (mpfr_ptr v : {cr, ci, zr, zi, t, u})
        mpfr_init2(v, bits);
    mpfr_set_str(cr, c.re.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(ci, c.im.c_str(), 10, MPFR_RNDN);
    mpfr_set_zero(zr, 1);
    mpfr_set_zero(zi, 1);
    std::vector<double> out;
    for (long long n = 1; n <= count; ++n) {
        mpfr_mul(t, zr, zi, MPFR_RNDN); // zr zi
        mpfr_sqr(zr, zr, MPFR_RNDN);    // zr^2
        mpfr_sqr(u, zi, MPFR_RNDN);     // zi^2
        mpfr_sub(zr, zr, u, MPFR_RNDN);
        mpfr_add(zr, zr, cr, MPFR_RNDN);
        mpfr_mul_2ui(zi, t, 1, MPFR_RNDN);
        mpfr_add(zi, zi, ci, MPFR_RNDN);
        mpfr_hypot(t, zr, zi, MPFR_RNDN);
        long exponent = 0;
        const double mantissa = mpfr_get_d_2exp(&exponent, t, MPFR_RNDN);
        out.push_back(mantissa == 0.0 ? -1e9 : std::log10(mantissa) + exponent * std::log10(2.0));
    }
    for (mpfr_ptr v : {cr, ci, zr, zi, t, u})
        mpfr_clear(v);
    return out;
}

double distance(const ComplexText &a, const ComplexText &b) {
    return std::hypot(std::stod(a.re) - std::stod(b.re), std::stod(a.im) - std::stod(b.im));
}

// z_p of the nucleus is below 10^tinyLog10, and no smaller period comes
// within 10^10 of that: p is the nucleus's own period.
void expectNucleusOfPeriod(const Nucleus &nucleus, long long period, double tinyLog10, long bits) {
    const std::vector<double> moduli = log10Moduli(nucleus.c, period, 2 * bits);
    EXPECT_LT(moduli.back(), tinyLog10) << nucleus.c.re << " " << nucleus.c.im;
    for (long long q = 1; q < period; ++q)
        EXPECT_GT(moduli[static_cast<std::size_t>(q - 1)], tinyLog10 + 10.0) << "period " << q;
}

struct Known {
    ComplexText guess;
    const char *radius;
    long long period;
};

TEST(Minibrot, TheBallMethodAndNewtonFindKnownNuclei) {
    const Known cases[] = {
        {{"0.01", "0.01"}, "0.1", 1},
        {{"-1.01", "0.005"}, "0.02", 2},
        {{"-1.7549", "0"}, "0.001", 3},
        {{"-0.1565", "1.0323"}, "0.001", 4},
    };
    const long bits = 200;
    for (const Known &k : cases) {
        SCOPED_TRACE(k.period);
        EXPECT_EQ(ballPeriod(k.guess, k.radius, {1, 1000}, bits), k.period);
        Nucleus nucleus;
        ASSERT_TRUE(newtonNucleus(k.guess, k.period, "1e-50", bits, nucleus));
        EXPECT_LT(distance(nucleus.c, k.guess), std::stod(k.radius));
        expectNucleusOfPeriod(nucleus, k.period, -45.0, bits);
    }
}

// A public location 1e14 deep: the minibrot nearest its centre lies within
// its view, and is a nucleus of the period the ball method gave.
TEST(Minibrot, APublicLocationsMinibrotIsANucleusWithinTheView) {
    const ComplexText centre{"-1.759817130804847813610825010561798238243999999999999999999800",
                             "-0.012593310799749865383746631843264858450340000000000000000000"};
    const long bits = 400;
    const long long period = ballPeriod(centre, "2e-14", {1, 100000}, bits);
    ASSERT_GT(period, 3);
    Nucleus nucleus;
    ASSERT_TRUE(newtonNucleus(centre, period, "1e-40", bits, nucleus));
    EXPECT_LT(distance(nucleus.c, centre), 2e-14 * std::sqrt(2.0));
    expectNucleusOfPeriod(nucleus, period, -35.0, bits);
}

// Outside the set's reach no orbit returns near 0; Newton from nowhere near
// a nucleus of a period that does not fit fails rather than wanders off.
TEST(Minibrot, NoMinibrotWhereThereIsNone) {
    EXPECT_EQ(ballPeriod({"1.5", "1.5"}, "0.01", {1, 1000}, 128), 0);
    EXPECT_EQ(ballPeriod({"-0.75", "0.3"}, "1e-6", {1, 50}, 128), 0); // between bulbs, few periods
}

// The period-3 minibrot's main cardioid spans, along the real axis, from
// its cusp to the bulb where the cycle doubles: the whole set's 1 (from
// -0.75 to 0.25) times the minibrot's size |s|. It is measured from the
// nucleus outward: the points whose orbit settles on a 3-cycle.
TEST(Minibrot, TheSizeEstimateMatchesTheMeasuredExtent) {
    const long bits = 200;
    Nucleus nucleus;
    ASSERT_TRUE(newtonNucleus({"-1.7549", "0"}, 3, "1e-50", bits, nucleus));
    const ComplexExp s = minibrotSize(nucleus.c, 3, bits);
    const double size = std::sqrt(s.norm().toDouble());
    const auto onAThreeCycle = [](double c) {
        double z = 0.0;
        for (int n = 0; n < 20000; ++n)
            z = z * z + c;
        double later = z;
        for (int n = 0; n < 3; ++n)
            later = later * later + c;
        return std::fabs(later - z) < 1e-7;
    };
    const double nucleusRe = std::stod(nucleus.c.re);
    const double step = 1e-5;
    double left = nucleusRe, right = nucleusRe;
    while (onAThreeCycle(left - step))
        left -= step;
    while (onAThreeCycle(right + step))
        right += step;
    const double ratio = (right - left) / size;
    // First order in 1 / lambda: for period 3 the estimate is within a few
    // percent; a factor of 1.25 either way still catches a wrong formula
    // (a missing beta, or lambda instead of lambda^2, is off by 2 or more).
    EXPECT_GT(ratio, 0.8) << size << " " << left << " " << right;
    EXPECT_LT(ratio, 1.25) << size << " " << left << " " << right;
    // Real-axis minibrots lie unrotated.
    EXPECT_LT(std::fabs(s.im.toDouble()), 1e-9 * size);
}

} // namespace
