// The view's rules without a window: zooms about a pixel, pans, reset, the Julia switch, cycling.
#include "fractal/View.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace {

// The 4:3 shape turns the default width of 4.0 into a height of 600 * 4 / 800 = 3.0, so most
// expected values below can be worked out by hand.
constexpr FrameSize window{800, 600};

// Commands take the geometry last shown as well as the current frame. This helper supplies it, for
// the same window unless a test passes another frame.
ViewGeometry shownIn(const View& v, FrameSize frame = window) { return v.geometryIn(frame); }

TEST(View, StartsAtTheWholeSetInAnyWindow) {
    const View v;
    const ViewGeometry g = shownIn(v);
    EXPECT_EQ(g.viewHeight, 3.0);
    EXPECT_EQ(g.originX, -2.5);
    // EXPECT_EQ compares doubles exactly, so the expected value is written as the sum itself: a
    // rounded decimal could differ in the last bit.
    EXPECT_EQ(g.originY, 0.000001 - 1.5);
    EXPECT_EQ(g.stepX, 0.00390625);
    EXPECT_EQ(g.stepY, 0.0029296875);
    const EvalParams p = evalParams(v, g);
    EXPECT_EQ(p.maxIterations, 256);
    EXPECT_EQ(p.bailout, 4);
    EXPECT_EQ(p.colourMode, 5);
    EXPECT_FALSE(p.juliaMode);
    EXPECT_EQ(p.distanceThreshold, 4 * 0.00390625);
}

TEST(View, RenderGridStepIsTheWidthTimesTwoToTheMinusTen) {
    // The tool divides by the image's side, the viewer's surface is 1024
    // texels: both must give the same bits, subnormal steps included.
    std::mt19937_64 random(7);
    // Widths below about 2^-1012 give subnormal steps, since a step is 2^-10 of the width. The
    // fixed seed makes a failing width come up again on the next run.
    std::uniform_real_distribution<double> exponent(-1030.0, 10.0);
    for (int i = 0; i < 10000; ++i) {
        const double width = std::pow(2.0, exponent(random)) * 1.2345;
        View v;
        v.viewWidth = width;
        const ViewGeometry g = v.geometryIn(FrameSize{1024, 700});
        ASSERT_EQ(g.stepX, width * 0.0009765625) << width;
        ASSERT_EQ(g.stepY, g.viewHeight * 0.0009765625) << width;
    }
}

TEST(View, ImageGridStepsFollowTheImage) {
    View v;
    v.viewWidth = 3.0;
    // With a grid passed in, the steps divide by its own columns and rows instead of 1024. 1000 is
    // no power of two, so the expected values repeat the order of operations to get the same
    // rounding.
    const ViewGeometry g = v.geometryIn(FrameSize{1000, 600}, GridSize{1000, 600});
    EXPECT_EQ(g.viewHeight, 600 * 3.0 / 1000);
    EXPECT_EQ(g.stepX, 3.0 / 1000);
    EXPECT_EQ(g.stepY, g.viewHeight / 600);
}

TEST(View, ZoomInCentresOnThePixelAndHalvesTheWidth) {
    View v;
    ASSERT_TRUE(v.zoomInAbout(PixelPoint{200, 450}, window, shownIn(v)));
    // Pixel 200 of 800 lies a quarter of the way across: 0.25 * 4.0 - 2.5 = -1.5.
    EXPECT_EQ(v.centerX, (200.0 / 800) * 4.0 + -2.5);
    EXPECT_EQ(v.centerY, (450.0 / 600) * 3.0 + (0.000001 - 1.5));
    EXPECT_EQ(v.viewWidth, 2.0);
}

TEST(View, ZoomOutAboutTheCentreDoublesTheWidthInPlace) {
    View v;
    v.viewWidth = 1.0;
    v.centerX = 0.25;
    v.centerY = 0.5;
    // Pixel (400, 300) is the window's middle, and 0.25, 0.5 and the extents are exact in binary,
    // so the centre comes back without rounding.
    ASSERT_TRUE(v.zoomOutAbout(PixelPoint{400, 300}, window, shownIn(v)));
    EXPECT_EQ(v.centerX, 0.25);
    EXPECT_EQ(v.centerY, 0.5);
    EXPECT_EQ(v.viewWidth, 2.0);
}

TEST(View, CommandsPastTheDoubleRangeAreRefusedAndChangeNothing) {
    View narrow;
    narrow.viewWidth = DBL_MIN * 1024; // one more halving makes subnormal steps
    View wide;
    wide.viewWidth = 1e306;
    View far;
    far.centerX = 1e306;
    // A quarter of this width, 2.5e299, is still far above the spacing of doubles near 1e306
    // (about 1e290), so the pan really passes the limit instead of rounding away.
    far.viewWidth = 1e300;
    struct Case {
        const char* what;
        View view;
        // The lambdas capture nothing, as a plain function pointer requires; window can be used in
        // them because it is a namespace-scope constant.
        bool (*command)(View&);
    } cases[] = {
        {"zoom in below normal steps", narrow,
         [](View& v) {
             return v.zoomInAbout(PixelPoint{400, 300}, window, shownIn(v));
         }},
        {"zoom out past 1e306", wide,
         [](View& v) {
             return v.zoomOutAbout(PixelPoint{400, 300}, window, shownIn(v));
         }},
        {"pan past 1e306", far, [](View& v) { return v.pan(0.25, 0.0, window, shownIn(v)); }},
    };
    for (Case& c : cases) {
        // The command works on c.view in place, so the state to compare with must be copied first.
        const View before = c.view;
        EXPECT_FALSE(c.command(c.view)) << c.what;
        EXPECT_EQ(c.view.centerX, before.centerX) << c.what;
        EXPECT_EQ(c.view.centerY, before.centerY) << c.what;
        EXPECT_EQ(c.view.viewWidth, before.viewWidth) << c.what;
    }
}

TEST(View, PanMovesByQuartersOfTheShownView) {
    View v;
    ASSERT_TRUE(v.pan(-0.25, 0.0, window, shownIn(v)));
    EXPECT_EQ(v.centerX, -1.5);
    View down;
    ASSERT_TRUE(down.pan(0.0, 0.25, window, shownIn(down)));
    EXPECT_EQ(down.centerY, 0.000001 + 0.75);
    // The height is the one last shown, whatever the frame is now.
    View shown;
    // At 400 x 600 the height is 600 * 4 / 400 = 6.0, so a pan by one whole height moves 6.0;
    // taking it from the window would give 3.0.
    const ViewGeometry tall = shownIn(shown, FrameSize{400, 600});
    ASSERT_TRUE(shown.pan(0.0, 1.0, window, tall));
    EXPECT_EQ(shown.centerY, 0.000001 + 6.0);
}

TEST(View, ResetRestoresTheAreaAndKeepsTheSetAndColours) {
    View v;
    v.centerX = 0.3;
    v.centerY = -0.2;
    v.viewWidth = 0.001;
    // Each value set here differs from its default, so a field that reset wrongly kept or wrongly
    // restored would show.
    v.iterationScale = 99;
    v.bailout = 9;
    v.juliaMode = true;
    v.juliaX = 0.1;
    v.juliaY = 0.2;
    v.colourMode = 2;
    v.paletteIndex = 0;
    v.reset();
    EXPECT_EQ(v.centerX, -0.5);
    EXPECT_EQ(v.centerY, 0.000001);
    EXPECT_EQ(v.viewWidth, 4.0);
    EXPECT_EQ(v.iterationScale, 160);
    EXPECT_EQ(v.bailout, 4);
    EXPECT_TRUE(v.juliaMode);
    EXPECT_EQ(v.juliaX, 0.1);
    EXPECT_EQ(v.juliaY, 0.2);
    EXPECT_EQ(v.colourMode, 2);
    EXPECT_EQ(v.paletteIndex, 0);
}

TEST(View, JuliaSetOfTheCentreAndBackToItAtTheLastWidth) {
    View v;
    v.toggleJulia();
    EXPECT_TRUE(v.juliaMode);
    EXPECT_EQ(v.juliaX, -0.5);
    EXPECT_EQ(v.juliaY, 0.000001);
    EXPECT_EQ(v.viewWidth, 4.0);
    // Three halvings take the width from 4.0 to 0.5, and the off-centre pixel moves the centre
    // away from the Julia constant.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(v.zoomInAbout(PixelPoint{100, 100}, window, shownIn(v)));
    v.toggleJulia();
    EXPECT_FALSE(v.juliaMode);
    // The centre returns to the constant taken at the first switch, not to where the zooms led,
    // while the width stays at the last one.
    EXPECT_EQ(v.centerX, -0.5);
    EXPECT_EQ(v.centerY, 0.000001);
    EXPECT_EQ(v.viewWidth, 0.5);
}

TEST(View, ModesAndPalettesCycle) {
    View v;
    // A new view starts at mode 5, so the third step shows the wrap from 7 to 0.
    const int modes[] = {6, 7, 0, 1};
    for (int expected : modes) {
        v.nextColourMode();
        EXPECT_EQ(v.colourMode, expected);
    }
    // The palette starts at index 1 and wraps after 2.
    const int palettes[] = {2, 0, 1};
    for (int expected : palettes) {
        v.nextPalette();
        EXPECT_EQ(v.paletteIndex, expected);
    }
}

TEST(View, IterationLimitFollowsTheWidthUnlessFixed) {
    View v;
    // This is 2^-6, eight halvings below the default width, where the limit is 256.
    v.viewWidth = 0.015625;
    EXPECT_EQ(v.iterationLimit(), 288);
    // A fixed count replaces the one derived from the width, and evalParams must pass it on too.
    v.fixedIterations = 1000;
    EXPECT_EQ(v.iterationLimit(), 1000);
    EXPECT_EQ(evalParams(v, shownIn(v)).maxIterations, 1000);
}

TEST(ZoomClick, IsClampedToTheInnerHalfOfTheWindow) {
    // The bounds are a quarter and three quarters of each side, rounded down: for 603 rows, 150
    // and 452. Pointers outside the window are held to the same bounds, and in a 1 x 1 window both
    // bounds are 0.
    const struct {
        int w, h, x, y, expectedX, expectedY;
    } cases[] = {
        {800, 600, 0, 0, 200, 150},
        {800, 600, 799, 599, 600, 450},
        {800, 600, 400, 300, 400, 300},
        {800, 600, -50, 1000, 200, 450},
        {801, 603, 0, 0, 200, 150},
        {801, 603, 800, 602, 600, 452},
        {1, 1, 5, 5, 0, 0},
    };
    for (const auto& c : cases) {
        const PixelPoint p = clampZoomClick(FrameSize{c.w, c.h}, PixelPoint{c.x, c.y});
        EXPECT_EQ(p.x, c.expectedX) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.expectedY) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

} // namespace
