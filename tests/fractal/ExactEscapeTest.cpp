// The MPFR oracle against the point evaluator where doubles suffice, and on points whose fate is known.
#include "fractal/Evaluator.h"
#include "tests/support/ExactEscape.h"
#include "tests/support/Views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A texel is well-conditioned when its exact count does not change as the
// point moves by 2^-32 of a texel: only there can any evaluator be held to
// the exact count.
bool wellConditioned(const ExactView& view, double column, double row, long long limit, long bits,
                     const ExactEscape& exact) {
    const double nudge = std::ldexp(1.0, -32);
    const ExactEscape moved = exactEscape(view, column + nudge, row + nudge, limit, bits);
    return moved.escaped == exact.escaped && moved.n == exact.n;
}

// The smoothed count of colour mode 3 before it becomes a palette index.
double smoothed(long long n, double r2) { return -std::log(std::log10(r2) / std::pow(2.0, n)); }

// Where doubles resolve the view, the point evaluator and the oracle agree
// on every well-conditioned texel: the count, inside or outside, and the
// smoothed count but for the doubles' rounding.
TEST(ExactEscape, AgreesWithThePlainEvaluatorWhereDoublesSuffice) {
    struct Case {
        const char* what;
        View view;
        ExactView exact;
    } cases[] = {
        {"seahorse", testviews::seahorse(),
         ExactView{"-0.743643887037151", "0.131825904205330", "0.003", 1024, 1024, false, "0",
                   "0"}},
        {"julia", testviews::juliaSet(),
         ExactView{"0", "0", "3.2", 1024, 1024, true, "-0.8", "0.156"}},
    };
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    for (Case& c : cases) {
        c.view.colourMode = static_cast<int>(ColourMode::countCycle);
        const EvalParams params = evalParams(c.view, c.view.geometryIn(FrameSize{1024, 1024}));
        const long bits = precisionFor(c.exact);
        int compared = 0;
        for (int row = 37; row < 1024; row += 97)
            for (int column = 11; column < 1024; column += 89) {
                const ExactEscape exact =
                    exactEscape(c.exact, column, row, params.maxIterations, bits);
                if (!wellConditioned(c.exact, column, row, params.maxIterations, bits, exact))
                    continue;
                const EscapeOutcome plain = escapeTime(params, column, row, ox.data(), oy.data());
                ++compared;
                ASSERT_EQ(plain.escaped, exact.escaped)
                    << c.what << " at " << column << ", " << row;
                if (exact.escaped) {
                    ASSERT_EQ(plain.n, exact.n) << c.what << " at " << column << ", " << row;
                    // Hundreds of rounded double steps move r2 by up to about
                    // 1e-5 of itself: the smoothed count, what r2 is for,
                    // moves by far less than a palette entry.
                    EXPECT_NEAR(smoothed(plain.n, plain.r2), smoothed(exact.n, exact.r2), 1e-3)
                        << c.what << " at " << column << ", " << row;
                }
            }
        EXPECT_GT(compared, 100) << c.what;
    }
}

TEST(ExactEscape, FollowsTheEvaluatorsCountingAndLimit) {
    // One texel of a 1 x 1 grid sits at the view's corner: the point is the
    // centre minus half the width (and height).
    const struct {
        const char* corner; // the point c on the real axis
        long long limit;
        bool escaped;
        long long n;
    } cases[] = {
        {"1", 100, true, 1},       // 1 -> 2: |z|^2 = 4 escapes, equality included
        {"-2", 100, true, 1},      // -2 -> 2
        {"0.25", 500, false, 501}, // the cusp: converges to 1/2, never escapes
        {"-1", 50, false, 51},     // the 2-cycle 0, -1
        {"0.5", 100, true, 4},     // 0.5, 0.75, 1.0625, 1.6289, 3.15...
    };
    for (const auto& c : cases) {
        // Centre c + 1 and width 2 put texel (0, 0) exactly at c.
        const ExactView view{
            std::to_string(std::stod(c.corner) + 1.0), "1", "2", 1, 1, false, "0", "0"};
        const ExactEscape e = exactEscape(view, 0, 0, c.limit, 256);
        EXPECT_EQ(e.escaped, c.escaped) << c.corner;
        EXPECT_EQ(e.n, c.n) << c.corner;
    }
}

TEST(ExactEscape, PrecisionCoversTheTexelsAndTheGivenDigits) {
    const ExactView deep{"-1.75", "0.01", "1e-300", 1024, 1024, false, "0", "0"};
    EXPECT_GE(precisionFor(deep), 997 + 10 + 64); // 2^-997 > 1e-300 > 2^-998
    const ExactView manyDigits{
        "-1." + std::string(600, '3'), "0", "4", 1024, 1024, false, "0", "0"};
    EXPECT_GE(precisionFor(manyDigits), 1993 + 64); // 600 digits need 1993 bits
    // A Julia orbit through the critical point squares its texel offsets.
    const ExactView deepJulia{"0.5", "0", "1e-300", 1024, 1024, true, "0", "1"};
    EXPECT_GE(precisionFor(deepJulia), 2 * (997 + 10) + 64);
    const ExactView longConstant{"0", "0", "4", 1024, 1024, true, "-0." + std::string(600, '3'),
                                 "0"};
    EXPECT_GE(precisionFor(longConstant), 1993 + 64);
}

// The distance estimate where it has a closed form: the Julia set of 0 is
// the unit circle, and a point at radius r > 1 has z_n = z^(2^n) and
// dz_n/dz = 2^n z^(2^n - 1), so 2 |z_n| ln|z_n| / |dz_n/dz| = 2 r ln r at
// every n; a Mandelbrot point that escapes in one step, c -> c^2 + c, has
// the derivative 2c + 1.
TEST(ExactEscape, DistanceEstimateMatchesClosedForms) {
    const struct {
        const char* corner; // the point on the real axis
        bool julia;
        double expected; // in units of the plane (the texel is 1 wide)
    } cases[] = {
        {"1.5", true, 2 * 1.5 * std::log(1.5)},          {"1.01", true, 2 * 1.01 * std::log(1.01)},
        {"1.0001", true, 2 * 1.0001 * std::log(1.0001)}, {"3", false, 2 * 12 * std::log(12.0) / 7},
        {"-3.5", false, 2 * 8.75 * std::log(8.75) / 6},
    };
    for (const auto& c : cases) {
        // Centre c + 0.5 and width 1 put texel (0, 0) of a 1 x 1 grid at c.
        const std::string centre = std::to_string(std::stod(c.corner) + 0.5);
        const ExactView view{centre, "0.5", "1", 1, 1, c.julia, "0", "0"};
        EXPECT_NEAR(exactDistance(view, 0, 0, 100000, 256), c.expected, 1e-12 * c.expected)
            << c.corner;
    }
    const ExactView inside{"0.5", "0.5", "1", 1, 1, false, "0", "0"}; // the point 0
    EXPECT_EQ(exactDistance(inside, 0, 0, 1000, 256), HUGE_VAL);
}

} // namespace
