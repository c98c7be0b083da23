// The point evaluator: the iteration's rules and the eight colouring modes.
#include "fractal/Evaluator.h"

#include "fractal/ViewGeometry.h"
#include "tests/support/Views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Orbit storage with one guard entry past the capacity, so that a write
// beyond index 4097 shows even without a sanitizer.
struct Orbits {
    static constexpr double guard = -12345.678;
    std::vector<double> xs = std::vector<double>(orbitCapacity + 1, guard);
    std::vector<double> ys = std::vector<double>(orbitCapacity + 1, guard);
    bool guardsIntact() const { return xs[orbitCapacity] == guard && ys[orbitCapacity] == guard; }
};

// Evaluation parameters whose texel (0, 0) is exactly the point (re, im).
EvalParams at(double re, double im, int colourMode, int maxIterations = 256,
              double threshold = 0.5) {
    EvalParams p{};
    p.originX = re;
    p.originY = im;
    p.stepX = p.stepY = 1.0 / 1024;
    p.maxIterations = maxIterations;
    p.bailout = 4;
    p.colourMode = colourMode;
    p.distanceThreshold = threshold;
    return p;
}

int indexAt(double re, double im, int colourMode, int maxIterations = 256, double threshold = 0.5) {
    Orbits o;
    const int index = evaluatePoint(at(re, im, colourMode, maxIterations, threshold), 0, 0,
                                    o.xs.data(), o.ys.data());
    EXPECT_TRUE(o.guardsIntact());
    return index;
}

// The escape count of the Mandelbrot point c, iterated as the evaluator
// iterates (start at c, squares carried over, limit test before the escape
// test); 0 for a point that does not escape. Used only to find points with a
// wanted count, never as the expected index.
int escapeCount(double cx, double cy, int maxIterations) {
    double x = cx, y = cy, x2 = x * x, y2 = y * y;
    for (int n = 1;; ++n) {
        const double xNew = (x2 - y2) + cx;
        y = 2.0 * x * y + cy;
        x = xNew;
        x2 = x * x;
        y2 = y * y;
        if (n > maxIterations)
            return 0;
        if (!(x2 + y2 < 4.0))
            return n;
    }
}

// A point 1/4 + e of the real axis that escapes after exactly `target`
// iterations. Right of 1/4 the orbit grows monotonically with c, so the count
// falls as c grows; the point is taken from the middle of the interval of c
// with that count, away from both edges.
double realPointEscapingAfter(int target, int maxIterations) {
    auto smallestWithCountAtMost = [&](int count) {
        double lo = 0.25, hi = 2.0; // count(lo) > count >= count(hi)
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            const int n = escapeCount(mid, 0.0, maxIterations);
            (n == 0 || n > count ? lo : hi) = mid;
        }
        return hi;
    };
    const double c = 0.5 * (smallestWithCountAtMost(target) + smallestWithCountAtMost(target - 1));
    EXPECT_EQ(escapeCount(c, 0.0, maxIterations), target) << "no point escapes after " << target;
    return c;
}

// (-2, 0): first iterate 2, so x^2 + y^2 equals the bailout 4 exactly at n = 1.
// (0.9, 0): first iterate 1.71 (inside), second 3.8241, so n = 2; a start at
// 0 instead of at c would give n = 3.
TEST(Evaluator, FirstAndSecondIterationEscapesInEveryMode) {
    const struct {
        const char* what;
        double re, im;
        int maxIterations;
        int expected[colourModeCount];
    } cases[] = {
        // mode:                    0     1  2  3     4  5   6     7
        {"n = 1 at -2", -2.0, 0.0, 256, {0, 1025, 1, 1, 4, 1, 1, 1025}},
        {"n = 1, limit 2048", -2.0, 0.0, 2048, {0, 1025, 1, 1, 0, 1, 1, 1025}},
        {"n = 1 far out", 3.0, 0.0, 256, {0, 1025, 1, 0, 4, 1, 1, 1025}}, // v = -0.08
        {"n = 2", 0.9, 0.0, 256, {0, 1024, 2, 1, 8, 6, 34, 1025}},
        {"n = 2, limit 4096", 0.9, 0.0, 4096, {0, 1024, 2, 1, 0, 6, 34, 1025}},
        {"0 never escapes", 0.0, 0.0, 256, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
        {"-1 never escapes", -1.0, 0.0, 4096, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < colourModeCount; ++mode)
            EXPECT_EQ(indexAt(c.re, c.im, mode, c.maxIterations), c.expected[mode])
                << c.what << ", mode " << mode;
}

TEST(Evaluator, JuliaModeIteratesFromThePointWithTheFixedConstant) {
    const struct {
        double re, im, juliaX, juliaY;
        int expected; // mode 2: the escape count
    } cases[] = {
        {1.5, 0.0, 0.0, 0.0, 1},   // 2.25 is outside at once
        {1.2, 0.0, 0.0, 0.0, 2},   // 1.44, then 2.0736; the Mandelbrot count is 1
        {0.0, 0.0, -2.0, 0.0, 1},  // 0 escapes: its first iterate is the constant -2
        {0.5, 0.0, 0.0, 0.0, 1024} // inside the unit disc
    };
    Orbits o;
    for (const auto& c : cases) {
        EvalParams p = at(c.re, c.im, 2);
        p.juliaMode = true;
        p.juliaX = c.juliaX;
        p.juliaY = c.juliaY;
        EXPECT_EQ(evaluatePoint(p, 0, 0, o.xs.data(), o.ys.data()), c.expected) << c.re;
    }
}

TEST(Evaluator, TexelsMapToTheirCornersWithoutOffset) {
    // With the default view's origin and steps, column 128 lies exactly on -2
    // and column 640 exactly on 0.
    View shifted;
    shifted.centerY = 1.5; // origin (-2.5, 0) in an 800 x 600 window
    shifted.colourMode = 2;
    const EvalParams p = testviews::viewerParams(shifted);
    ASSERT_EQ(p.originX, -2.5);
    ASSERT_EQ(p.originY, 0.0);
    ASSERT_EQ(p.stepX, 0.00390625);
    Orbits o;
    EXPECT_EQ(evaluatePoint(p, 128, 0, o.xs.data(), o.ys.data()), 1);
    EXPECT_EQ(evaluatePoint(p, 640, 0, o.xs.data(), o.ys.data()), 1024);
    EXPECT_EQ(evaluatePoint(p, 127, 0, o.xs.data(), o.ys.data()), 1);
}

TEST(Evaluator, ModesFiveAndSixWrapTheirEvenOffsets) {
    // n = 1020 gives (1020 + 4) mod 1024 = 0 in mode 5, n = 992 gives
    // (992 + 32) mod 1024 = 0 in mode 6; odd n keep their count.
    const struct {
        int n, mode, expected;
    } cases[] = {{1020, 5, 0},  {1019, 5, 1019}, {1022, 5, 2},  {992, 6, 0},
                 {993, 6, 993}, {994, 6, 2},     {1020, 6, 28}, {1500, 5, 480}};
    for (const auto& c : cases) {
        const double re = realPointEscapingAfter(c.n, 4096);
        EXPECT_EQ(indexAt(re, 0.0, c.mode, 4096), c.expected) << "n = " << c.n;
    }
}

TEST(Evaluator, LimitTestComesBeforeEscapeTest) {
    const double at256 = realPointEscapingAfter(256, 256);
    const double at257 = realPointEscapingAfter(257, 257);
    // Escaping in exactly maxIterations iterations: mode 4 gives 1024, the
    // colour of the set, and mode 2 still sees the escape.
    EXPECT_EQ(indexAt(at256, 0.0, 4, 256), 1024);
    EXPECT_EQ(indexAt(at256, 0.0, 2, 256), 256);
    EXPECT_EQ(indexAt(at257, 0.0, 4, 257), 1024);
    // One iteration more than the limit counts as not escaped in every mode.
    for (int mode = 0; mode < colourModeCount; ++mode)
        EXPECT_EQ(indexAt(at257, 0.0, mode, 256), 1024) << "mode " << mode;
    EXPECT_EQ(indexAt(at257, 0.0, 2, 257), 257);
}

TEST(Evaluator, ModeOneAlternatesWithTheCount) {
    for (int n : {1, 2, 3, 4, 255, 256}) {
        const double re = n <= 2 ? (n == 1 ? 3.0 : 0.9) : realPointEscapingAfter(n, 256);
        EXPECT_EQ(indexAt(re, 0.0, 1, 256), n % 2 ? 1025 : 1024) << "n = " << n;
    }
}

TEST(Evaluator, ModeFourScalesTheCountWithoutWrap) {
    const struct {
        int n, maxIterations, expected;
    } cases[] = {{100, 256, 400}, {255, 256, 1020}, {300, 1000, 307}, {1500, 4096, 375}};
    for (const auto& c : cases) {
        const double re = realPointEscapingAfter(c.n, c.maxIterations);
        EXPECT_EQ(indexAt(re, 0.0, 4, c.maxIterations), c.expected) << "n = " << c.n;
    }
}

TEST(Evaluator, SmoothedCountFollowsTheWorkedExamples) {
    const struct {
        int n;
        double r2;
        int expected;
    } cases[] = {
        {1, 4.0, 1},   // v = 1.2005
        {10, 16.0, 6}, // v = 6.7457
        {100, 5.0, 69},
        {1023, 4.0, 709}, // 2^1023 is still finite: v = 1023 ln 2 + 0.507
        {1024, 4.0, 0},   // 2^1024 is infinite: v = +inf
        {1024, 1e300, 0},
        {4096, 16.0, 0},
        {1, inf, 0}, // v = -inf
        {1, std::nan(""), 0},
        {1, 1000.0, 0}, // v = -0.405 truncates to 0
        // Orbits far beyond the radius: small negative values wrap by a true
        // modulo into 1019 .. 1023, the top of the palette.
        {1, 1e12, 1023},  // v = -1.79
        {2, 1e300, 1020}, // v = -4.32
        {6, 1e300, 1023}, // v = -1.55
        {1, 1e300, 1019}, // v = -5.01, the most negative value a finite r2 gives
        {1, 1.79e308, 1019},
    };
    for (const auto& c : cases)
        EXPECT_EQ(smoothedCountIndex(c.n, c.r2), c.expected) << "n = " << c.n << ", r2 = " << c.r2;
}

TEST(Evaluator, SmoothedCountOfRealPoints) {
    const struct {
        double re, im;
        int maxIterations, expected;
    } cases[] = {
        {-2.0, 0.0, 256, 1},                            // n = 1, r2 = 4 exactly
        {1000.0, 0.0, 256, 1023},                       // r2 about 1e12
        {1e75, 0.0, 256, 1019},                         // r2 about 1e300
        {0.0, -1e75, 256, 1019},  {1e200, 0.0, 256, 0}, // r2 overflows to inf
        {1e160, 1e160, 256, 0},                         // inf - inf: the iterate is NaN
    };
    for (const auto& c : cases)
        EXPECT_EQ(indexAt(c.re, c.im, 3, c.maxIterations), c.expected) << c.re << ", " << c.im;
    // Every escape after 1024 or more iterations gives 0.
    for (int n : {1024, 1025, 1500, 4000}) {
        const double re = realPointEscapingAfter(n, 4096);
        EXPECT_EQ(indexAt(re, 0.0, 3, 4096), 0) << "n = " << n;
        EXPECT_EQ(indexAt(re, 0.0, 2, 4096), n % 1024) << "n = " << n;
    }
    EXPECT_EQ(indexAt(realPointEscapingAfter(1023, 4096), 0.0, 3, 4096), 709);
}

TEST(Evaluator, SmoothedCountStaysAValidIndexEverywhere) {
    for (int n = 1; n <= 1100; ++n)
        for (double r2 : {4.0, 4.0000001, 5.0, 1e3, 1e12, 1e100, 1e300, 1.79e308, inf}) {
            const int index = smoothedCountIndex(n, r2);
            ASSERT_GE(index, 0) << n << " " << r2;
            ASSERT_LT(index, 1024) << n << " " << r2;
        }
}

TEST(Evaluator, DistanceEstimateEqualityCountsAsOutside) {
    // At -2 the escape is at n = 1, where the derivative is (1, 0) and r2 = 4:
    // the estimate is exactly ln 4 * 2.
    const double estimate = std::log(4.0) * std::sqrt(4.0) / std::sqrt(1.0);
    EXPECT_EQ(indexAt(-2.0, 0.0, 7, 256, estimate), 1025);
    EXPECT_EQ(indexAt(-2.0, 0.0, 7, 256, std::nextafter(estimate, inf)), 1024);
    EXPECT_EQ(indexAt(-2.0, 0.0, 7, 256, std::nextafter(estimate, 0.0)), 1025);
}

TEST(Evaluator, DistanceEstimateDerivativeCutOff) {
    // Hand-made orbits of two entries: the first update gives d = (1, 0), the
    // second d = 2 z1 + 1 = (2 x1 + 1, 2 y1). A threshold of -inf would give
    // 1025 for any estimate, so 1024 can only come from the cut-off.
    const struct {
        double x1, y1;
        int expected;
    } cases[] = {
        {499999999.5, 0.0, 1025},  // dx = 1e9 exactly: equality does not count
        {500000000.0, 0.0, 1024},  // dx = 1e9 + 1
        {-500000000.5, 0.0, 1025}, // dx = -1e9
        {-500000001.0, 0.0, 1024}, // dx = -1e9 - 1
        {0.0, 500000000.0, 1025},  // dy = 1e9
        {0.0, 500000000.5, 1024},  // dy = 1e9 + 1
        {0.0, -500000000.5, 1024},
    };
    for (const auto& c : cases) {
        const double xs[2] = {0.0, c.x1}, ys[2] = {0.0, c.y1};
        EXPECT_EQ(distanceEstimateIndex(2, 16.0, -inf, xs, ys), c.expected) << c.x1 << ", " << c.y1;
    }
    // The cut-off ends the derivative pass at once: later entries are not read.
    const double nan = std::nan("");
    const double xs[3] = {0.0, 500000000.0, nan}, ys[3] = {0.0, 0.0, nan};
    EXPECT_EQ(distanceEstimateIndex(3, 16.0, -inf, xs, ys), 1024);
}

TEST(Evaluator, DistanceEstimateCutOffOnARealOrbit) {
    // 1e-12 above the real segment of the set, near -1.9, the orbit shadows a
    // chaotic one for about fifty iterations before it escapes, and the
    // derivative grows far beyond 10^9 on the way.
    EXPECT_NE(indexAt(-1.9, 1e-12, 2, 4096), 1024);
    EXPECT_EQ(indexAt(-1.9, 1e-12, 7, 4096, -inf), 1024);
    // A fast escape keeps the derivative small: the estimate decides.
    EXPECT_EQ(indexAt(0.9, 0.0, 7, 4096, -inf), 1025);
    EXPECT_EQ(indexAt(0.9, 0.0, 7, 4096, inf), 1024);
}

TEST(Evaluator, OrbitArraysHoldEntriesUpToLimitPlusOne) {
    // -0.5 converges to a fixed point: every orbit entry is finite.
    Orbits o;
    const EvalParams p = at(-0.5, 0.0, 7, 4096);
    EXPECT_EQ(evaluatePoint(p, 0, 0, o.xs.data(), o.ys.data()), 1024);
    EXPECT_EQ(o.xs[0], 0.0);
    EXPECT_EQ(o.ys[0], 0.0);
    EXPECT_EQ(o.xs[1], -0.25); // (-0.5)^2 - 0.5
    EXPECT_NE(o.xs[4097], Orbits::guard);
    EXPECT_NE(o.ys[4097], Orbits::guard);
    EXPECT_TRUE(o.guardsIntact());
}

TEST(Evaluator, OrbitIsStoredOnlyInModeSevenButEntryZeroAlwaysCleared) {
    for (int mode = 0; mode < colourModeCount; ++mode) {
        Orbits o;
        o.xs[0] = o.ys[0] = 7.0;
        evaluatePoint(at(-0.5, 0.0, mode, 256), 0, 0, o.xs.data(), o.ys.data());
        EXPECT_EQ(o.xs[0], 0.0) << "mode " << mode;
        EXPECT_EQ(o.ys[0], 0.0) << "mode " << mode;
        EXPECT_EQ(o.xs[1] != Orbits::guard, mode == 7) << "mode " << mode;
    }
}

// Views that a user can reach by zooming and panning far enough, or that a
// degenerate window size produces, set up as updateView sets them.
TEST(Evaluator, ExtremeViewsGiveValidIndexesInEveryMode) {
    const double nan = std::nan("");
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double widths[] = {0.0, tiny, 1e-300, 1e-20, 4.0, 1e20, 1e300, big, inf, -4.0, nan};
    const double centres[][2] = {{-0.5, 0.000001}, {30.0, 0.0}, {1e75, -1e75}, {1e300, 1e300},
                                 {-big, 0.0},      {inf, 0.0},  {nan, 0.0}};
    Orbits o;
    for (const double w : widths)
        for (const auto& centre : centres)
            for (const bool julia : {false, true}) {
                View view;
                view.centerX = centre[0];
                view.centerY = centre[1];
                view.viewWidth = w;
                view.juliaMode = julia;
                view.juliaX = centre[0];
                view.juliaY = centre[1];
                const int limit = view.iterationLimit();
                ASSERT_GE(limit, 256);
                ASSERT_LE(limit, 4096);
                for (int mode = 0; mode < colourModeCount; ++mode) {
                    view.colourMode = mode;
                    const EvalParams p = testviews::viewerParams(view);
                    for (int y = 0; y < 1024; y += 341)
                        for (int x = 0; x < 1024; x += 341) {
                            const int index = evaluatePoint(p, x, y, o.xs.data(), o.ys.data());
                            ASSERT_GE(index, 0) << w << " " << centre[0] << " mode " << mode;
                            ASSERT_LE(index, mode == 1 || mode == 7 ? 1025 : 1024)
                                << w << " " << centre[0] << " mode " << mode;
                        }
                }
                ASSERT_TRUE(o.guardsIntact());
            }
}

TEST(Evaluator, DistanceThresholdFollowsTheTexelSize) {
    // Around c = i, a point where the set repeats itself at every scale, the
    // boundary that mode 7 draws covers about the same share of the escaped
    // texels at every zoom depth until the derivative cut-off takes over. A
    // threshold fixed in plane units would blacken the deeper views entirely.
    Orbits o;
    for (const double w : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) {
        View view;
        view.centerX = 0.0;
        view.centerY = 1.0;
        view.viewWidth = w;
        view.colourMode = static_cast<int>(ColourMode::distanceEstimate);
        const EvalParams p = testviews::viewerParams(view);
        EvalParams counts = p;
        counts.colourMode = 2;
        int escaped = 0, boundary = 0;
        for (int y = 0; y < 1024; y += 4)
            for (int x = 0; x < 1024; x += 4) {
                if (evaluatePoint(counts, x, y, o.xs.data(), o.ys.data()) == 1024)
                    continue;
                ++escaped;
                boundary += evaluatePoint(p, x, y, o.xs.data(), o.ys.data()) == 1024;
            }
        ASSERT_GT(escaped, 0);
        const double share = static_cast<double>(boundary) / escaped;
        EXPECT_GT(share, 0.004) << "width " << w;
        EXPECT_LT(share, 0.03) << "width " << w;
    }
}

} // namespace
