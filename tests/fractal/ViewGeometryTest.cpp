// View geometry and the iteration limit for a view.
#include "fractal/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ViewGeometry, DefaultViewIn800By600Window) {
    const ViewGeometry g = computeViewGeometry(-0.5, 0.000001, 4.0, 800, 600);
    EXPECT_EQ(g.viewHeight, 3.0);
    EXPECT_EQ(g.originX, -2.5);
    // Written as the same subtraction the geometry makes, so it can be compared exactly; the
    // decimal literal below may differ by rounding and gets a few units of tolerance.
    EXPECT_EQ(g.originY, 0.000001 - 1.5);
    EXPECT_DOUBLE_EQ(g.originY, -1.499999);
    // The steps divide the view by 1024 on both axes, whatever the window's pixels: 4/1024 and
    // 3/1024.
    EXPECT_EQ(g.stepX, 0.00390625);
    EXPECT_EQ(g.stepY, 0.0029296875);
}

TEST(ViewGeometry, HeightIsProductThenQuotient) {
    // 3 * 0.1 / 7 and 3 / 7 * 0.1 differ in the last bit; the first is meant.
    const ViewGeometry g = computeViewGeometry(0, 0, 0.1, 7, 3);
    EXPECT_EQ(g.viewHeight, 3 * 0.1 / 7);
}

TEST(ViewGeometry, ZeroSizedWindowKeepsTheGeometryFinite) {
    for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {0, 0}, {-5, -5}}) {
        const ViewGeometry g = computeViewGeometry(-0.5, 0.0, 4.0, w, h);
        // Dividing by a zero width would give infinity, or NaN when the height is zero too;
        // isfinite rejects both.
        EXPECT_TRUE(std::isfinite(g.viewHeight) && std::isfinite(g.originY) &&
                    std::isfinite(g.stepY))
            << w << " x " << h;
    }
}

TEST(IterationLimit, FollowsTheZoomDepth) {
    const double inf = std::numeric_limits<double>::infinity();
    // Between the bounds 256 and 4096 the limit is 160 log10(1/width), truncated: 1/64 gives
    // 288.99, so 288, while 1/32 gives 240.8 and is raised to 256.
    const struct {
        double viewWidth;
        int expected;
    } cases[] = {
        {4.0, 256},         {1.0, 256},    {1e6, 256},          {0.03125, 256}, {0.015625, 288},
        {0.001953125, 433}, {1e-20, 3200}, {2.5e-26, 4096},     {1e-300, 4096}, {0.0, 4096},
        {inf, 256},         {-1.0, 256},   {std::nan(""), 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iterationLimit(c.viewWidth, 160), c.expected) << c.viewWidth;
}

TEST(IterationLimit, EachHalvingAddsAbout48) {
    double w = 0.015625;
    int previous = iterationLimit(w, 160);
    for (int i = 0; i < 60; ++i) {
        w *= 0.5;
        const int next = iterationLimit(w, 160);
        if (next == 4096)
            break;
        // One halving adds 160 log10(2) = 48.16 before truncation, so whole limits differ by 48 or
        // 49.
        EXPECT_TRUE(next - previous == 48 || next - previous == 49) << w;
        previous = next;
    }
}

} // namespace
