// The steered view without a window: doubles above the switch exactly as View computes them, digits below it, and the crossings between.
#include "fractal/SteeredView.h"

#include "fractal/precise/PreciseSteering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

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
            EXPECT_EQ(steered.pan(0.25, -0.25, window, shown),
                      plain.pan(0.25, -0.25, window, shown));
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
            // The iteration keys change the limit and nothing of the doubles.
            ASSERT_TRUE(steered.moreIterations());
            EXPECT_EQ(steered.iterationLimit(), 2 * plain.iterationLimit());
            EXPECT_FALSE(steered.deepEngineDraws());
            ASSERT_TRUE(steered.fewerIterations());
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
// iteration keys' doubling kept.
TEST(SteeredView, CrossesTheSwitchBothWaysKeepingEveryDigit) {
    SteeredView v = zoomedBelowTheSwitch();
    ASSERT_TRUE(v.deep());
    EXPECT_TRUE(needsDeepEngine(v.precise(), renderGrid));
    EXPECT_EQ(v.plain().viewWidth, plainView(v.precise(), renderGrid).viewWidth);

    const PreciseView before = v.precise();
    ASSERT_TRUE(v.zoomIn(PixelPoint{400, 300}, window, v.geometryIn(window)));
    EXPECT_EQ(v.precise().viewWidth,
              zoomedAbout(before, PixelPoint{400, 300}, window, true).viewWidth);

    ASSERT_TRUE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), 2 * iterationLimitFor(v.precise(), renderGrid));
    int outs = 0;
    while (v.deep() && outs < 20) {
        ASSERT_TRUE(v.zoomOut(PixelPoint{400, 300}, window, v.geometryIn(window)).has_value());
        ++outs;
    }
    EXPECT_FALSE(v.deep());
    EXPECT_EQ(v.iterationDoublings(), 1);
    EXPECT_EQ(v.iterationLimit(), 2 * v.plain().iterationLimit());
}

// Below the switch the Julia constant takes every digit of the centre, and
// the way back gives them to the centre again; a reset leaves the depth.
TEST(SteeredView, BelowTheSwitchJuliaKeepsTheDigitsAndResetLeaves) {
    SteeredView v = zoomedBelowTheSwitch();
    ASSERT_TRUE(v.deep());
    const PreciseView mandelbrot = v.precise();
    v.toggleJulia();
    EXPECT_TRUE(v.deep());
    EXPECT_TRUE(v.precise().juliaMode && v.plain().juliaMode);
    EXPECT_EQ(v.precise().juliaX, mandelbrot.centerX);
    EXPECT_EQ(v.precise().juliaY, mandelbrot.centerY);
    v.toggleJulia();
    EXPECT_FALSE(v.precise().juliaMode);
    EXPECT_EQ(v.precise().centerX, mandelbrot.centerX);
    EXPECT_EQ(v.precise().centerY, mandelbrot.centerY);

    v.nextColourMode();
    EXPECT_EQ(v.precise().colourMode, v.plain().colourMode);
    v.reset();
    EXPECT_FALSE(v.deep());
    const View start;
    EXPECT_EQ(v.plain().centerX, start.centerX);
    EXPECT_EQ(v.plain().viewWidth, start.viewWidth);
    EXPECT_EQ(v.plain().colourMode, (start.colourMode + 1) % colourModeCount);
}

// + and - at every depth: the limit doubles and halves from the view's own,
// never below it, and the doubling stays through every command that moves
// the view, until Home.
TEST(SteeredView, TheIterationKeysWorkAtEveryDepthAndHomeUndoesThem) {
    SteeredView v;
    EXPECT_FALSE(v.fewerIterations());
    EXPECT_EQ(v.iterationLimit(), 256);
    ASSERT_TRUE(v.moreIterations());
    ASSERT_TRUE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), 1024);
    // A width of 1/256: its own limit is 160 log10(256) = 385.
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(v.zoomIn(PixelPoint{400, 300}, window, v.geometryIn(window)));
    EXPECT_EQ(v.ownIterationLimit(), 385);
    EXPECT_EQ(v.iterationLimit(), 4 * 385);
    ASSERT_TRUE(v.pan(0.25, 0.0, window, v.geometryIn(window)));
    v.toggleJulia();
    EXPECT_EQ(v.iterationLimit(), 4 * 385);
    v.toggleJulia();
    ASSERT_TRUE(v.zoomOut(PixelPoint{400, 300}, window, v.geometryIn(window)).has_value());
    EXPECT_EQ(v.iterationLimit(), 4 * v.ownIterationLimit());
    ASSERT_TRUE(v.fewerIterations());
    EXPECT_EQ(v.iterationLimit(), 2 * v.ownIterationLimit());
    v.reset();
    EXPECT_EQ(v.iterationDoublings(), 0);
    EXPECT_EQ(v.iterationLimit(), View{}.iterationLimit());
}

// Above the switch the plain engine draws limits up to its orbit arrays'
// 4096; past them the deep engine draws the same view, still in doubles.
TEST(SteeredView, AboveTheSwitchALimitPastThePlainEnginesGoesToTheDeepEngine) {
    SteeredView v; // 256
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), 4096);
    EXPECT_FALSE(v.deepEngineDraws());
    ASSERT_TRUE(v.moreIterations());
    EXPECT_EQ(v.iterationLimit(), 8192);
    EXPECT_TRUE(v.deepEngineDraws());
    EXPECT_FALSE(v.deep());
    EXPECT_EQ(plainView(v.precise(), renderGrid).viewWidth, View{}.viewWidth);
    ASSERT_TRUE(v.fewerIterations());
    EXPECT_FALSE(v.deepEngineDraws());
}

// A jump to a find doubles the target's own limit as the keys do, until it
// reaches the least that shows the minibrot, above the switch as below it:
// no more, whatever doublings the view before it had.
TEST(SteeredView, AJumpRaisesTheLimitToShowTheMinibrotAtEveryDepth) {
    struct Jump {
        const char *x, *y, *zoom;
        long long leastLimit;
        int doublingsBefore;
        bool deep;
        long long limit; // 0: by the rule alone
    };
    const Jump jumps[] = {
        // A period-60 minibrot 1.4e-5 wide: 778 of its own, 64 periods
        // 3840, past the plain engine's 4096 after three doublings.
        {"1.86767628421242003707e-1", "5.5622327085480515816e-1", "3.89761e5", 60 * 64, 0, false,
         6224},
        {"1.86767628421242003707e-1", "5.5622327085480515816e-1", "3.89761e5", 60 * 64, 1, false,
         6224},
        // The period-5 one on the real axis: 256 of its own.
        {"-1.985540371654130", "0", "1.66468e1", 5 * 64, 0, false, 512},
        {"-1.985540371654130", "0", "1.66468e1", 200, 0, false, 256},
        {"-1.985540371654130", "0", "1.66468e1", 200, 2, false, 256},
        // The 1e14 location's minibrot of period 252, far below the switch.
        {"-1.759817130804847813610825010561798238244", "-0.012593310799749865383746631843264858450",
         "2.42414e19", 252 * 64, 0, true, 0},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(std::string(j.zoom) + " after " + std::to_string(j.doublingsBefore));
        SteeredView v;
        for (int k = 0; k < j.doublingsBefore; ++k)
            ASSERT_TRUE(v.moreIterations());
        PreciseView target;
        target.centerX = j.x;
        target.centerY = j.y;
        target.viewWidth.clear();
        target.zoom = j.zoom;
        v.jumpTo(target, window, j.leastLimit);
        EXPECT_EQ(v.deep(), j.deep);
        EXPECT_GE(v.iterationLimit(), j.leastLimit);
        EXPECT_EQ(v.iterationLimit(), v.ownIterationLimit() << v.iterationDoublings());
        if (v.iterationDoublings() > 0) {
            EXPECT_LT(v.iterationLimit() / 2, j.leastLimit);
        }
        if (j.limit > 0) {
            EXPECT_EQ(v.iterationLimit(), j.limit);
        }
    }
}

} // namespace
