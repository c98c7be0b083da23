// Views at the ends of double precision: deep zooms, huge zoom-outs, far pans, Julia sets there.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "fractal/numbers/MpfrNumber.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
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
        EXPECT_TRUE(std::isfinite(v.view.plain().centerX) && std::isfinite(v.view.plain().centerY));
        EXPECT_TRUE(std::isfinite(v.view.plain().viewWidth) && v.view.plain().viewWidth > 0);
        EXPECT_TRUE(std::isfinite(v.geometry.originX) && std::isfinite(v.geometry.originY));
        EXPECT_GE(v.geometry.stepX, DBL_MIN);
        EXPECT_GE(v.geometry.stepY, DBL_MIN);
        EXPECT_GE(v.evalParams().maxIterations, 256);
        EXPECT_LE(v.evalParams().maxIterations, 4096);
    }

    void expectHomeRestoresTheDefaultView() {
        v.resetView();
        EXPECT_EQ(v.view.plain().centerX, -0.5);
        EXPECT_EQ(v.view.plain().centerY, 0.000001);
        EXPECT_EQ(v.view.plain().viewWidth, 4.0);
        EXPECT_EQ(v.geometry.viewHeight, 3.0);
        EXPECT_EQ(v.evalParams().maxIterations, 256);
    }

    // Renders to completion; every texel of the front surface must be opaque.
    void renderToCompletion() {
        v.transition.transitionActive = false; // full budget: 117 calls
        for (int call = 0; call < 200 && !v.scan.renderDone; ++call)
            v.renderStep();
        ASSERT_TRUE(v.scan.renderDone);
        for (int i = 0; i < 1024 * 1024; i += 4099)
            ASSERT_EQ(v.transition.frontSurface->pixels[i * 4 + 3], 255);
    }

    // The same below the switch, where calls are bounded by time and the
    // reference comes from a thread of its own.
    void renderDeepToCompletion() {
        v.transition.transitionActive = false;
        const auto start = std::chrono::steady_clock::now();
        while (!v.scan.renderDone &&
               std::chrono::steady_clock::now() - start < std::chrono::minutes(2))
            v.renderStep();
        ASSERT_TRUE(v.scan.renderDone);
        for (int i = 0; i < 1024 * 1024; i += 4099)
            ASSERT_EQ(v.transition.frontSurface->pixels[i * 4 + 3], 255);
    }

    FractalViewer& v = testwindow::viewer();
};

// Past the end of double precision the view goes on in decimal: eleven
// hundred zooms in, each abandoning the reference of the one before, leave
// a view of exactly 4 / 2^1100 that the deep engine draws.
TEST_F(ExtremeViews, ElevenHundredZoomInsGoOnPastTheDoublesRange) {
    for (int i = 0; i < 1100; ++i) {
        v.zoomIn(523, 311);
        if (i % 50 == 0)
            loopTurn();
    }
    ASSERT_TRUE(v.view.deep());
    EXPECT_EQ(v.view.plain().viewWidth, 0.0); // 4e-331 is beyond any double
    MpfrNumber width(64), expected(64);
    width.set(v.view.precise().viewWidth);
    mpfr_set_ui(expected.get(), 4, MPFR_RNDN);
    mpfr_div_2ui(expected.get(), expected.get(), 1100, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(width.get(), expected.get())) << v.view.precise().viewWidth;
    renderDeepToCompletion();
    expectHomeRestoresTheDefaultView();
}

TEST_F(ExtremeViews, ElevenHundredZoomOutsStopBeforeInfinity) {
    for (int i = 0; i < 1100; ++i) {
        v.zoomOut(799, 0);
        if (i % 50 == 0)
            loopTurn();
    }
    expectSaneView();
    EXPECT_GT(v.view.plain().viewWidth, 1e300);
    for (int mode = 0; mode < 8; ++mode) {
        testwindow::changePlainView([&](View& p) { p.colourMode = mode; });
        v.updateView();
        renderToCompletion();
    }
    expectHomeRestoresTheDefaultView();
}

TEST_F(ExtremeViews, FarPansAndJuliaSetsThereRenderAndComeBack) {
    testwindow::changePlainView([&](View& p) {
        p.centerX = 1e300;
        p.centerY = -1e300;
    });
    v.updateView();
    for (int i = 0; i < 40; ++i) {
        v.pan(0.25, -0.25);
        v.zoomOut(0, 0);
        loopTurn();
    }
    expectSaneView();
    v.toggleJulia();
    for (int mode = 0; mode < 8; ++mode) {
        testwindow::changePlainView([&](View& p) { p.colourMode = mode; });
        v.updateView();
        renderToCompletion();
    }
    v.toggleJulia();
    expectSaneView();
    expectHomeRestoresTheDefaultView();
}

// A Julia set zoomed into its corner, past the switch: every mode renders.
TEST_F(ExtremeViews, DeepJuliaZoomInEveryModeRendersOpaque) {
    v.toggleJulia();
    for (int i = 0; i < 60; ++i)
        v.zoomIn(0, 599);
    ASSERT_TRUE(v.view.deep());
    for (int mode = 0; mode < 8; ++mode) {
        v.nextColourMode();
        renderDeepToCompletion();
    }
    v.toggleJulia();
    expectHomeRestoresTheDefaultView();
}

} // namespace
