// The steered view without a window: doubles above the switch exactly as View computes them, digits below it, and the crossings between.
#include "fractal/SteeredView.h"

#include "fractal/precise/PreciseSteering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

constexpr FrameSize window{800, 600};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameDoubles(const View& a, const View& b) {
    EXPECT_TRUE(sameBits(a.centerX, b.centerX)) << a.centerX << " " << b.centerX;
    EXPECT_TRUE(sameBits(a.centerY, b.centerY)) << a.centerY << " " << b.centerY;
    EXPECT_TRUE(sameBits(a.viewWidth, b.viewWidth)) << a.viewWidth << " " << b.viewWidth;
    EXPECT_EQ(a.juliaMode, b.juliaMode);
    EXPECT_TRUE(sameBits(a.juliaX, b.juliaX));
    EXPECT_TRUE(sameBits(a.juliaY, b.juliaY));
    EXPECT_EQ(a.colourMode, b.colourMode);
    EXPECT_EQ(a.paletteIndex, b.paletteIndex);
    EXPECT_EQ(a.iterationLimit(), b.iterationLimit());
}

// Random commands, each given to a SteeredView and to a View with the
// geometry the viewer would have shown: above the switch both must hold the
// same doubles, bit for bit, after every one of them. Zooms stay few enough
// that the view never reaches the switch.
TEST(SteeredView, AboveTheSwitchEveryCommandGivesViewsOwnDoubles) {
    std::mt19937 random(11);
    SteeredView steered;
    View plain;
    for (int step = 0; step < 400; ++step) {
        const ViewGeometry shown = plain.geometryIn(window);
        const PixelPoint at{static_cast<int>(random() % 800), static_cast<int>(random() % 600)};
        const bool deepEnough = plain.viewWidth < 1e-5;
        switch (random() % 7) {
        case 0:
            if (deepEnough)
                break;
            EXPECT_EQ(steered.zoomIn(clampZoomClick(window, at), window, shown),
                      plain.zoomInAbout(clampZoomClick(window, at), window, shown));
            break;
        case 1: {
            const double oldX = plain.centerX, oldY = plain.centerY;
            const std::optional<ZoomOutView> place = steered.zoomOut(at, window, shown);
            ASSERT_EQ(place.has_value(), plain.zoomOutAbout(at, window, shown));
            if (place) {
                const ViewGeometry g = plain.geometryIn(window);
                EXPECT_TRUE(sameBits(place->oldCenterX, oldX) && sameBits(place->oldCenterY, oldY));
                EXPECT_TRUE(sameBits(place->originX, g.originX) &&
                            sameBits(place->originY, g.originY));
                EXPECT_TRUE(sameBits(place->viewWidth, plain.viewWidth) &&
                            sameBits(place->viewHeight, g.viewHeight));
            }
            break;
        }
        case 2:
            EXPECT_EQ(steered.pan(0.25, -0.25, window, shown), plain.pan(0.25, -0.25, window, shown));
            break;
        case 3:
            steered.toggleJulia();
            plain.toggleJulia();
            break;
        case 4:
            steered.nextColourMode();
            plain.nextColourMode();
            break;
        case 5:
            steered.nextPalette();
            plain.nextPalette();
            break;
        default:
            EXPECT_FALSE(steered.moreIterations());
            break;
        }
        ASSERT_FALSE(steered.deep()) << step;
        expectSameDoubles(steered.plain(), plain);
        EXPECT_EQ(steered.iterationLimit(), plain.iterationLimit());
    }
    steered.reset();
    plain.reset();
    expectSameDoubles(steered.plain(), plain);
}

// Zooms toward the seahorse valley until the view goes below the switch.
SteeredView zoomedBelowTheSwitch() {
    View start;
    start.centerX = -0.743643887037151;
    start.centerY = 0.13182590420533;
    start.viewWidth = 1e-6;
    SteeredView v = SteeredView::of(start);
    for (int k = 0; k < 40 && !v.deep(); ++k)
        v.zoomIn(PixelPoint{410, 290}, window, v.geometryIn(window));
    return v;
}

// The zoom that crosses the switch takes the point clicked from the doubles'
// exact values; below it the width halves exactly in decimal, the doubles
// follow the digits, and zooming out comes back to doubles with the
// iteration keys' doublings gone.
TEST(SteeredView, CrossesTheSwitchBothWaysKeepingEveryDigit) {
    SteeredView v = zoomedBelowTheSwitch();
    ASSERT_TRUE(v.deep());
    EXPECT_TRUE(needsDeepEngine(v.exact(), renderGrid));
    EXPECT_EQ(v.plain().viewWidth, plainView(v.exact(), renderGrid).viewWidth);
    EXPECT_EQ(v.precise().centerX, v.exact().centerX);

    const PreciseView before = v.exact();
    ASSERT_TRUE(v.zoomIn(PixelPoint{400, 300}, window, v.geometryIn(window)));
    EXPECT_EQ(v.exact().viewWidth,
              zoomedAbout(before, PixelPoint{400, 300}, window, true).viewWidth);

    ASSERT_TRUE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), 2 * iterationLimitFor(v.exact(), renderGrid));
    int outs = 0;
    while (v.deep() && outs < 20) {
        ASSERT_TRUE(v.zoomOut(PixelPoint{400, 300}, window, v.geometryIn(window)).has_value());
        ++outs;
    }
    EXPECT_FALSE(v.deep());
    EXPECT_EQ(v.iterationDoublings(), 0);
    EXPECT_FALSE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), v.plain().iterationLimit());
}

// Below the switch the Julia constant takes every digit of the centre, and
// the way back gives them to the centre again; a reset leaves the depth.
TEST(SteeredView, BelowTheSwitchJuliaKeepsTheDigitsAndResetLeaves) {
    SteeredView v = zoomedBelowTheSwitch();
    ASSERT_TRUE(v.deep());
    const PreciseView mandelbrot = v.exact();
    v.toggleJulia();
    EXPECT_TRUE(v.deep());
    EXPECT_TRUE(v.exact().juliaMode && v.plain().juliaMode);
    EXPECT_EQ(v.exact().juliaX, mandelbrot.centerX);
    EXPECT_EQ(v.exact().juliaY, mandelbrot.centerY);
    v.toggleJulia();
    EXPECT_FALSE(v.exact().juliaMode);
    EXPECT_EQ(v.exact().centerX, mandelbrot.centerX);
    EXPECT_EQ(v.exact().centerY, mandelbrot.centerY);

    v.nextColourMode();
    EXPECT_EQ(v.exact().colourMode, v.plain().colourMode);
    v.reset();
    EXPECT_FALSE(v.deep());
    const View start;
    EXPECT_EQ(v.plain().centerX, start.centerX);
    EXPECT_EQ(v.plain().viewWidth, start.viewWidth);
    EXPECT_EQ(v.plain().colourMode, (start.colourMode + 1) % colourModeCount);
}

} // namespace
