// Views at the ends of double precision: deep zooms, huge zoom-outs, far pans, Julia sets there.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

class ExtremeViews : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }

    // A frame and a slice of rendering, as the loop alternates them.
    void loopTurn() {
        v.renderStep();
        fakeclock::advance(16);
        testwindow::displayFrame();
    }

    void expectSaneView() {
        EXPECT_TRUE(std::isfinite(v.centerX) && std::isfinite(v.centerY));
        EXPECT_TRUE(std::isfinite(v.viewWidth) && v.viewWidth > 0);
        EXPECT_TRUE(std::isfinite(v.originX) && std::isfinite(v.originY));
        EXPECT_GE(v.stepX, DBL_MIN);
        EXPECT_GE(v.stepY, DBL_MIN);
        EXPECT_GE(v.maxIterations, 256);
        EXPECT_LE(v.maxIterations, 4096);
    }

    void expectHomeRestoresTheDefaultView() {
        v.resetView();
        EXPECT_EQ(v.centerX, -0.5);
        EXPECT_EQ(v.centerY, 0.000001);
        EXPECT_EQ(v.viewWidth, 4.0);
        EXPECT_EQ(v.viewHeight, 3.0);
        EXPECT_EQ(v.maxIterations, 256);
    }

    // Renders to completion; every texel of the front surface must be opaque.
    void renderToCompletion() {
        v.transitionActive = false; // full budget: 117 calls
        for (int call = 0; call < 200 && !v.renderDone; ++call)
            v.renderStep();
        ASSERT_TRUE(v.renderDone);
        for (int i = 0; i < 1024 * 1024; i += 4099)
            ASSERT_EQ(v.frontSurface->pixels[i * 4 + 3], 255);
    }

    FractalViewer& v = testwindow::viewer();
};

TEST_F(ExtremeViews, ElevenHundredZoomInsStopAtTheLastResolvableView) {
    for (int i = 0; i < 1100; ++i) {
        v.zoomIn(523, 311);
        if (i % 50 == 0)
            loopTurn();
    }
    expectSaneView();
    EXPECT_EQ(v.maxIterations, 4096);
    // One more halving would make the steps subnormal or zero.
    EXPECT_LT(v.viewWidth * 0.5 * 0.0009765625, DBL_MIN * 2);
    v.colourMode = 7;
    v.updateView();
    renderToCompletion();
    expectHomeRestoresTheDefaultView();
}

TEST_F(ExtremeViews, ElevenHundredZoomOutsStopBeforeInfinity) {
    for (int i = 0; i < 1100; ++i) {
        v.zoomOut(799, 0);
        if (i % 50 == 0)
            loopTurn();
    }
    expectSaneView();
    EXPECT_GT(v.viewWidth, 1e300);
    for (int mode = 0; mode < 8; ++mode) {
        v.colourMode = mode;
        v.updateView();
        renderToCompletion();
    }
    expectHomeRestoresTheDefaultView();
}

TEST_F(ExtremeViews, FarPansAndJuliaSetsThereRenderAndComeBack) {
    v.centerX = 1e300;
    v.centerY = -1e300;
    v.updateView();
    for (int i = 0; i < 40; ++i) {
        v.pan(0.25, -0.25);
        v.zoomOut(0, 0);
        loopTurn();
    }
    expectSaneView();
    v.toggleJulia();
    for (int mode = 0; mode < 8; ++mode) {
        v.colourMode = mode;
        v.updateView();
        renderToCompletion();
    }
    v.toggleJulia();
    expectSaneView();
    expectHomeRestoresTheDefaultView();
}

TEST_F(ExtremeViews, DeepJuliaZoomInEveryModeRendersOpaque) {
    v.toggleJulia();
    for (int i = 0; i < 1100; ++i)
        v.zoomIn(0, 599);
    expectSaneView();
    for (int mode = 0; mode < 8; ++mode) {
        v.colourMode = mode;
        v.updateView();
        renderToCompletion();
    }
    v.toggleJulia();
    expectHomeRestoresTheDefaultView();
}

} // namespace
