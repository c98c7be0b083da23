// Minibrots found by the ball method and Newton's method, held to an independent MPFR iteration.
#include "fractal/precise/Minibrot.h"
#include "fractal/precise/MinibrotSearch.h"
#include "fractal/precise/Satellite.h"
#include "tests/support/MpfrOrbit.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double distance(const ComplexText& a, const ComplexText& b) {
    return std::hypot(std::stod(a.re) - std::stod(b.re), std::stod(a.im) - std::stod(b.im));
}

// z_p of the nucleus is below 10^tinyLog10, and no smaller period comes
// within 10^10 of that: p is the nucleus's own period.
void expectNucleusOfPeriod(const Nucleus& nucleus, long long period, double tinyLog10, long bits) {
    const std::vector<double> moduli = orbitLog10Moduli(nucleus.c, period, 2 * bits);
    EXPECT_LT(moduli.back(), tinyLog10) << nucleus.c.re << " " << nucleus.c.im;
    for (long long q = 1; q < period; ++q)
        EXPECT_GT(moduli[static_cast<std::size_t>(q - 1)], tinyLog10 + 10.0) << "period " << q;
}

struct Known {
    ComplexText guess;
    const char* radius;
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
    for (const Known& k : cases) {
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

// Where the orbit escapes, z_p' outgrows z_p and Newton's steps shrink
// below the tolerance within a few steps: such a point is no nucleus. The
// first two escape slowly, past the cusp and between the main bulbs, a few
// dozen iterations before p. The last is a cell of the grid that the
// seventh n from the start view searches, 1.2e-6 wide: taken for a
// period-187 minibrot, its size of 2^-178514 would hold the search for half
// a minute at 178,621 bits.
TEST(Minibrot, NewtonTakesNoEscapingPointForANucleus) {
    struct Escaping {
        ComplexText guess;
        long long period;
        const char* tolerance;
        long bits;
    };
    const Escaping cases[] = {
        {{"0.2501", "0"}, 330, "1e-10", 128},
        {{"-0.75", "0.01"}, 340, "1e-10", 128},
        {{"3.701618693006794404372646069709352881163591627204767e-1",
          "6.478921630944776701916569999703405272041136716540300e-1"},
         187,
         "5.2e-14",
         305},
    };
    for (const Escaping& e : cases) {
        SCOPED_TRACE(e.guess.re);
        Nucleus nucleus;
        EXPECT_FALSE(newtonNucleus(e.guess, e.period, e.tolerance, e.bits, nucleus))
            << nucleus.c.re << " " << nucleus.c.im;
    }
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

// Bulbs attached to a larger component, with the period of the one they
// hang on, against minibrots (0) of the same periods: nuclei by Newton's
// method from rounded published values.
TEST(Minibrot, BulbsAreToldFromMinibrots) {
    const struct {
        ComplexText guess;
        long long period;
        long long parent;
    } cases[] = {
        {{"-1.01", "0.001"}, 2, 1},    // the period-2 disc
        {{"-0.1226", "0.7449"}, 3, 1}, // the 1/3 bulb
        {{"-1.3107", "0"}, 4, 2},      // the period-2 disc's own 1/2 bulb
        {{"0.2822", "0.5301"}, 4, 1},  // the 1/4 bulb
        {{"-0.5043", "0.5627"}, 5, 1}, // the 2/5 bulb
        {{"-1.7549", "0"}, 3, 0},      // the antenna's minibrots
        {{"-1.9408", "0"}, 4, 0},      {{"-1.6254", "0"}, 5, 0},
        {{"-1.8607", "0"}, 5, 0},      {{"-0.1565", "1.0323"}, 4, 0}, // on the 1/3 bulb's antenna
    };
    const long bits = 200;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.guess.re + " " + k.guess.im);
        Nucleus nucleus;
        ASSERT_TRUE(newtonNucleus(k.guess, k.period, "1e-50", bits, nucleus));
        const ComplexExp s = minibrotSize(nucleus.c, k.period, bits);
        EXPECT_EQ(satelliteParent(nucleus.c, k.period, 0.5 * std::log2(s.norm().toDouble()), bits),
                  k.parent);
    }
}

namespace {

MinibrotQuery queryAbout(const ComplexText& centre, double height, long bits) {
    MinibrotQuery q;
    q.centre = centre;
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", height * 4.0 / 3.0);
    q.width = text;
    std::snprintf(text, sizeof text, "%.17g", height);
    q.height = text;
    q.bits = bits;
    q.lastPeriod = 100000;
    return q;
}

// a - b for decimal texts too close for doubles to tell apart.
double gap(const std::string& a, const std::string& b) {
    mpfr_t x, y;
    mpfr_inits2(400, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(x, a.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(y, b.c_str(), 10, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    const double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return d;
}

double sizeOf(const FoundMinibrot& found) { return std::sqrt(found.size.norm().toDouble()); }

// log10 of Newton's step |z_p / z_p'| at c, by MPFR arithmetic of its own:
// how far c is from the nucleus it approximates.
double newtonStepLog10(const ComplexText& c, long long period, long bits) {
    mpfr_t cr, ci, zr, zi, dr, di, t, u, v;
    for (mpfr_ptr x : {cr, ci, zr, zi, dr, di, t, u, v})
        mpfr_init2(x, bits);
    mpfr_set_str(cr, c.re.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(ci, c.im.c_str(), 10, MPFR_RNDN);
    for (mpfr_ptr x : {zr, zi, dr, di})
        mpfr_set_zero(x, 1);
    for (long long n = 0; n < period; ++n) {
        // dz <- 2 z dz + 1
        mpfr_mul(t, zr, dr, MPFR_RNDN);
        mpfr_mul(u, zi, di, MPFR_RNDN);
        mpfr_sub(t, t, u, MPFR_RNDN);
        mpfr_mul(u, zr, di, MPFR_RNDN);
        mpfr_mul(v, zi, dr, MPFR_RNDN);
        mpfr_add(u, u, v, MPFR_RNDN);
        mpfr_mul_2ui(dr, t, 1, MPFR_RNDN);
        mpfr_add_ui(dr, dr, 1, MPFR_RNDN);
        mpfr_mul_2ui(di, u, 1, MPFR_RNDN);
        // z <- z^2 + c
        mpfr_mul(t, zr, zi, MPFR_RNDN);
        mpfr_sqr(zr, zr, MPFR_RNDN);
        mpfr_sqr(u, zi, MPFR_RNDN);
        mpfr_sub(zr, zr, u, MPFR_RNDN);
        mpfr_add(zr, zr, cr, MPFR_RNDN);
        mpfr_mul_2ui(zi, t, 1, MPFR_RNDN);
        mpfr_add(zi, zi, ci, MPFR_RNDN);
    }
    mpfr_hypot(t, zr, zi, MPFR_RNDN);
    mpfr_hypot(u, dr, di, MPFR_RNDN);
    mpfr_div(t, t, u, MPFR_RNDN);
    mpfr_log10(t, t, MPFR_RNDN);
    const double result = mpfr_get_d(t, MPFR_RNDN);
    for (mpfr_ptr x : {cr, ci, zr, zi, dr, di, t, u, v})
        mpfr_clear(x);
    return result;
}

// The find is a nucleus of its period by the independent check, lies within
// the view and is at least twice as deep.
void expectFoundWithin(const FoundMinibrot& found, const MinibrotQuery& q, double height) {
    const double log10Size = std::log10(sizeOf(found));
    const long bits = 2 * static_cast<long>(-log10Size * 3.33) + 200;
    // Within a billionth of its size of the nucleus, and no shorter period
    // comes near 0 there.
    EXPECT_LT(newtonStepLog10(found.nucleus, found.period, bits), log10Size - 9.0);
    const std::vector<double> moduli = orbitLog10Moduli(found.nucleus, found.period, bits);
    for (long long k = 1; k < found.period; ++k)
        EXPECT_GT(moduli[static_cast<std::size_t>(k - 1)], moduli.back() + 3.0) << "period " << k;
    EXPECT_LE(std::fabs(gap(found.nucleus.re, q.centre.re)), height * 4.0 / 3.0 / 2.0);
    EXPECT_LE(std::fabs(gap(found.nucleus.im, q.centre.im)), height / 2.0);
    EXPECT_LE(4.0 * sizeOf(found), height / 2.0);
    EXPECT_NEAR(std::stod(found.zoom) * sizeOf(found), 1.0, 1e-5);
    // Not a bulb, at a precision well above the search's own.
    EXPECT_EQ(satelliteParent(found.nucleus, found.period, log10Size / std::log10(2.0), bits), 0);
}

} // namespace

// From the 1e14 location the search finds the minibrot at its heart; from
// that minibrot's own frame (4 |s| high, centred on it) it passes over the
// minibrot and its bulbs for another, deeper one within the frame. From the
// start view, whose centre lies in the main cardioid, it looks on the rings.
TEST(Minibrot, TheSearchFindsTheNearestMinibrotAndThenTheNext) {
    const double height = 4e-14;
    MinibrotQuery q =
        queryAbout({"-1.759817130804847813610825010561798238243999999999999999999800",
                    "-0.012593310799749865383746631843264858450340000000000000000000"},
                   height, 200);
    FoundMinibrot first;
    ASSERT_EQ(findMinibrot(q, first), MinibrotOutcome::found);
    expectFoundWithin(first, q, height);

    const double frame = 4.0 * sizeOf(first);
    const MinibrotQuery atIt = queryAbout(first.nucleus, frame, 200);
    FoundMinibrot next;
    ASSERT_EQ(findMinibrot(atIt, next), MinibrotOutcome::found);
    expectFoundWithin(next, atIt, frame);
    // The next lies off the centre: the grid's discs, searched on every
    // core, choose it whatever the threads' timing.
    FoundMinibrot again;
    ASSERT_EQ(findMinibrot(atIt, again), MinibrotOutcome::found);
    EXPECT_EQ(again.period, next.period);
    EXPECT_EQ(again.nucleus.re, next.nucleus.re);
    EXPECT_EQ(again.nucleus.im, next.nucleus.im);
    EXPECT_GT(
        std::hypot(gap(next.nucleus.re, first.nucleus.re), gap(next.nucleus.im, first.nucleus.im)),
        0.1 * sizeOf(first));

    const MinibrotQuery start = queryAbout({"-0.5", "0.000001"}, 3.0, 128);
    FoundMinibrot fromStart;
    ASSERT_EQ(findMinibrot(start, fromStart), MinibrotOutcome::found);
    expectFoundWithin(fromStart, start, 3.0);
}

TEST(Minibrot, TheSearchSaysNoneOrStopsWhenCancelledOrOutOfTime) {
    FoundMinibrot found;
    EXPECT_EQ(findMinibrot(queryAbout({"3", "3"}, 0.1, 128), found), MinibrotOutcome::none);
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(findMinibrot(queryAbout({"-1.7549", "0"}, 0.01, 128), found, nullptr, &cancel),
              MinibrotOutcome::cancelled);
    // Inside the main cardioid the orbit settles on its fixed point, and a
    // disc a billionth wide never holds 0: the ball method would go on to
    // the billionth period, minutes at 128 bits.
    MinibrotQuery endless = queryAbout({"-0.1", "0.1"}, 1e-9, 128);
    endless.lastPeriod = 1000000000;
    endless.seconds = 0.1;
    EXPECT_EQ(findMinibrot(endless, found), MinibrotOutcome::timedOut);
}
