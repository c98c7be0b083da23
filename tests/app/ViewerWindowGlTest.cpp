// The viewer in its window: reshapes, the view operations, zooms and full screen.
#include "app/Glut.h"
#include "app/Window.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The viewer belongs to the test window and is shared by all tests here, so SetUp resets it to
// keep one test's zooms and pans out of the next.
class ViewerWindow : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }
    FractalViewer& v = testwindow::viewer();
};

// Leaves the render mid-way so that a restart shows.
void advanceRender(FractalViewer& v) {
    // One step is not enough: the first pass has 128 * 128 = 16384 positions at block size 8, and
    // a step covers 12000. The second step finishes that pass and moves the block size on. A
    // failed ASSERT leaves only this helper, not the calling test.
    v.renderStep();
    v.renderStep();
    ASSERT_NE(v.scan.blockSize, 8);
}

// The state of a render that has not begun: the first position of the coarsest pass, blocks of 8,
// with the full budget of 12000 positions a step.
void expectRenderRestarted(const FractalViewer& v) {
    EXPECT_FALSE(v.scan.renderDone);
    EXPECT_EQ(v.scan.scanX, 0);
    EXPECT_EQ(v.scan.scanY, 0);
    EXPECT_EQ(v.scan.blockSize, 8);
    EXPECT_EQ(v.scan.blockStep, 8);
    EXPECT_EQ(v.scan.skipMask, 0);
    EXPECT_EQ(v.pixelBudget, 12000);
}

TEST_F(ViewerWindow, ConstructionGivesTheDefaultView) {
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 600);
    EXPECT_EQ(v.windowWidth, 800);
    EXPECT_EQ(v.windowHeight, 600);
    // The view is 4.0 wide, so its height is 4.0 * 600 / 800 = 3.0 and its left edge is -0.5 - 2.0
    // = -2.5.
    EXPECT_EQ(v.geometry.viewHeight, 3.0);
    EXPECT_EQ(v.geometry.originX, -2.5);
    EXPECT_DOUBLE_EQ(v.geometry.originY, -1.499999);
    // The steps divide the view by the 1024 pixels of the surface, not by the window: 4.0 / 1024
    // and 3.0 / 1024.
    EXPECT_EQ(v.geometry.stepX, 0.00390625);
    EXPECT_EQ(v.geometry.stepY, 0.0029296875);
    EXPECT_EQ(v.evalParams().maxIterations, 256);
    EXPECT_EQ(v.view.plain().colourMode, 5);
    EXPECT_EQ(v.view.plain().paletteIndex, 1);
    EXPECT_EQ(v.view.plain().iterationScale, 160);
    EXPECT_EQ(v.view.plain().bailout, 4);
    EXPECT_NE(v.surfaceA, v.surfaceB);
    // 1024 pixels of 4 bytes each make a row of 4096 bytes.
    EXPECT_EQ(v.surfaceA->rowBytes, 4096);
    EXPECT_EQ(v.surfaceA->bitsPerPixel, 32);
}

TEST_F(ViewerWindow, ReshapeRaisesTheWidthToAMultipleOfFour) {
    const struct {
        int width, height, viewport;
    } cases[] = {
        {800, 600, 800}, {801, 601, 804}, {802, 600, 804}, {803, 599, 804}, {804, 600, 804}};
    for (const auto& c : cases) {
        // The callback is called directly, so the sizes are exactly those in the table. Only the
        // width is rounded up: 801 by 601 gives 804 by 601. The GL viewport is read back to show
        // that it agrees with the viewer's own fields.
        onReshape(c.width, c.height);
        EXPECT_EQ(v.windowWidth, c.viewport) << c.width;
        EXPECT_EQ(v.windowHeight, c.height) << c.width;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.viewport);
        EXPECT_EQ(viewport[3], c.height);
    }
}

TEST_F(ViewerWindow, ReshapeRestartsTheRenderWithTheToolkitsSize) {
    advanceRender(v);
    testwindow::resizeTo(640, 480);
    expectRenderRestarted(v);
    EXPECT_EQ(v.geometry.viewHeight, 3.0);
    // The view keeps its width of 4.0 and the height follows the window's shape: 4.0 * 480 / 640
    // is still 3.0, but 4.0 * 600 / 400 is 6.0.
    testwindow::resizeTo(400, 600);
    EXPECT_EQ(v.geometry.viewHeight, 6.0);
}

TEST_F(ViewerWindow, MinimisedReshapeKeepsTheLastView) {
    // Taken at face value, a 0 by 0 window would make the view height 4.0 * 0 / 0, which is not a
    // number and would spoil the origin. The second call has only the height at zero.
    onReshape(0, 0);
    onReshape(804, 0);
    EXPECT_EQ(v.windowWidth, 800);
    EXPECT_EQ(v.windowHeight, 600);
    EXPECT_EQ(v.geometry.viewHeight, 3.0);
    EXPECT_TRUE(std::isfinite(v.geometry.originY));
}

TEST_F(ViewerWindow, PanMovesByAQuarterOfTheView) {
    // The arguments are fractions of the view, so x moves by -0.25 * 4.0 = -1 from -0.5, and y
    // below by 0.25 * 3.0 = 0.75. The reset between them brings the centre back first.
    v.pan(-0.25, 0);
    EXPECT_EQ(v.view.plain().centerX, -1.5);
    v.resetView();
    v.pan(0, 0.25);
    EXPECT_EQ(v.view.plain().centerY, 0.000001 + 0.75);
    advanceRender(v);
    v.pan(0.25, -0.25);
    expectRenderRestarted(v);
}

TEST_F(ViewerWindow, ResetViewKeepsJuliaModeAndItsConstant) {
    v.pan(0.25, 0.25);
    v.toggleJulia();
    const double jx = v.view.plain().juliaX, jy = v.view.plain().juliaY;
    // The width and iteration scale are moved off their defaults so that the reset has something
    // to restore, while the Julia mode and constant must survive it.
    testwindow::changePlainView([&](View& p) {
        p.viewWidth = 0.01;
        p.iterationScale = 7;
    });
    v.resetView();
    EXPECT_TRUE(v.view.plain().juliaMode);
    EXPECT_EQ(v.view.plain().juliaX, jx);
    EXPECT_EQ(v.view.plain().juliaY, jy);
    EXPECT_EQ(v.view.plain().centerX, -0.5);
    EXPECT_EQ(v.view.plain().centerY, 0.000001);
    EXPECT_EQ(v.view.plain().viewWidth, 4.0);
    EXPECT_EQ(v.view.plain().iterationScale, 160);
}

TEST_F(ViewerWindow, JuliaModeRoundTripReturnsToTheSameView) {
    const double ox = v.geometry.originX, oy = v.geometry.originY, w = v.view.plain().viewWidth;
    // Entering Julia mode takes the current centre as the constant, and with no zoom in between
    // the origin does not move either way.
    v.toggleJulia();
    EXPECT_TRUE(v.view.plain().juliaMode);
    EXPECT_EQ(v.view.plain().juliaX, -0.5);
    EXPECT_EQ(v.view.plain().juliaY, 0.000001);
    EXPECT_EQ(v.geometry.originX, ox);
    v.toggleJulia();
    EXPECT_FALSE(v.view.plain().juliaMode);
    EXPECT_EQ(v.geometry.originX, ox);
    EXPECT_EQ(v.geometry.originY, oy);
    EXPECT_EQ(v.view.plain().viewWidth, w);
}

TEST_F(ViewerWindow, LeavingJuliaModeAfterZoomsCentresOnTheConstant) {
    v.pan(0.1, 0.1);
    const double cx = v.view.plain().centerX, cy = v.view.plain().centerY,
                 w = v.view.plain().viewWidth;
    v.toggleJulia();
    // These zooms move the centre about, but leaving Julia mode goes back to the constant, which
    // is the centre at entry. Only the magnification is kept: three halvings give w / 8.
    v.zoomIn(100, 100);
    v.zoomIn(700, 500);
    v.zoomIn(400, 300);
    v.toggleJulia();
    EXPECT_EQ(v.view.plain().centerX, cx);
    EXPECT_EQ(v.view.plain().centerY, cy);
    EXPECT_EQ(v.view.plain().viewWidth, w / 8);
}

TEST_F(ViewerWindow, ZoomInAboutTheClampedClick) {
    // windowX and windowY are where the click counts after clamping to the middle half of the
    // window, 200 to 600 by 150 to 450. A click at (0, 0) gives a centre x of 200 / 800 * 4.0 -
    // 2.5 = -1.5, so the new view, 2.0 wide, starts at -2.5 and stays inside the old one.
    const struct {
        int x, y;
        double windowX, windowY;
    } cases[] = {{0, 0, 200, 150}, {799, 599, 600, 450}, {300, 200, 300, 200}};
    for (const auto& c : cases) {
        testwindow::reset();
        // Remembered because the zoom swaps the surfaces: the picture on show must become the back
        // one, and the new render goes to the other.
        RenderSurface* shown = v.transition.frontSurface;
        v.zoomIn(c.x, c.y);
        EXPECT_EQ(v.view.plain().centerX, (c.windowX / 800) * 4.0 + -2.5);
        EXPECT_EQ(v.view.plain().centerY, (c.windowY / 600) * 3.0 + (0.000001 - 1.5));
        EXPECT_EQ(v.view.plain().viewWidth, 2.0);
        EXPECT_EQ(v.geometry.viewHeight, 1.5);
        EXPECT_TRUE(v.transition.transitionActive);
        EXPECT_FALSE(v.transition.zoomingOut);
        EXPECT_EQ(v.transition.transitionSeconds, 2.0);
        EXPECT_EQ(v.transition.backSurface, shown);
        EXPECT_NE(v.transition.frontSurface, shown);
        expectRenderRestarted(v);
    }
}

TEST_F(ViewerWindow, ZoomOutIsNotClamped) {
    // The corner itself becomes the centre, x = 0 / 800 * 4.0 - 2.5 = -2.5, where zoomIn would
    // have clamped it to 200.
    v.zoomOut(0, 0);
    EXPECT_EQ(v.view.plain().centerX, -2.5);
    EXPECT_DOUBLE_EQ(v.view.plain().centerY, -1.499999);
    EXPECT_EQ(v.view.plain().viewWidth, 8.0);
    EXPECT_TRUE(v.transition.zoomingOut);
    // The new image starts so that the old centre stays at the window centre.
    EXPECT_FLOAT_EQ(v.transition.frontSurface->startX, 0 - 800);
    EXPECT_FLOAT_EQ(v.transition.frontSurface->startW, 1600);
    // The old image loses its whole opacity over the transition, from 1 to 0.
    EXPECT_FLOAT_EQ(v.transition.backSurface->deltaAlpha, -1);
}

TEST_F(ViewerWindow, ZoomDuringATransitionSwapsAgainAndRestartsTheMotion) {
    v.zoomIn(400, 300);
    // Half a second into a transition of 2.0 seconds, so the second zoom arrives while the first
    // still runs.
    fakeclock::advance(500);
    testwindow::displayFrame();
    RenderSurface* partlyRendered = v.transition.frontSurface;
    v.zoomIn(400, 300);
    EXPECT_EQ(v.transition.backSurface, partlyRendered);
    EXPECT_EQ(v.transition.transitionStart, static_cast<double>(v.stats.clockSeconds));
    // The new image starts at half the window's width, 800 / 2 = 400, which shows the motion
    // begins afresh.
    EXPECT_FLOAT_EQ(v.transition.frontSurface->startW, 400);
}

TEST_F(ViewerWindow, RendererUsesHalfTheBudgetDuringATransition) {
    v.zoomIn(400, 300);
    v.renderStep();
    // 6000 positions = 46 full rows of 128 and 112 positions of the 47th.
    EXPECT_EQ(v.scan.scanY, 46 * 8);
    // Each position stands for a block of 8 pixels, so the scan stops at x = 896 and y = 368.
    EXPECT_EQ(v.scan.scanX, 112 * 8);
}

TEST_F(ViewerWindow, FullScreenAndBackRestoresTheSavedGeometry) {
    const int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
    v.toggleFullScreen();
    EXPECT_TRUE(v.fullScreen);
    EXPECT_EQ(savedWindowWidth, 800);
    EXPECT_EQ(savedWindowHeight, 600);
    EXPECT_EQ(savedWindowX, x);
    EXPECT_EQ(savedWindowY, y);
    // The window changes size only once the toolkit has handled its events, so the test pumps
    // until the width differs from 800. The bound keeps it from hanging if that never happens.
    for (int i = 0; i < 2000 && glutGet(GLUT_WINDOW_WIDTH) == 800; ++i)
        testwindow::pumpEvents();
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_SCREEN_WIDTH));
    advanceRender(v);
    v.toggleFullScreen();
    expectRenderRestarted(v);
    testwindow::resizeTo(800, 600);
    EXPECT_FALSE(v.fullScreen);
}

TEST_F(ViewerWindow, TwoQuickFullScreenSwitchesEndWindowed) {
    v.toggleFullScreen();
    v.toggleFullScreen(); // before the toolkit carried out the first
    // All 200 rounds run with no early exit, so a full-screen switch that arrives late would still
    // be caught by the checks below.
    for (int i = 0; i < 200; ++i) {
        testwindow::pumpEvents();
        onIdle();
    }
    EXPECT_FALSE(v.fullScreen);
    EXPECT_EQ(glutGet(GLUT_FULL_SCREEN), 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 600);
}

TEST(CommandLine, AnyDashArgumentWithAnSAsksForFullScreen) {
    // The rule is a leading dash with an s or S anywhere after it, in any argument. So --size
    // counts, while a bare s does not.
    const struct {
        std::vector<std::string> args;
        bool fullScreen;
    } cases[] = {
        {{"-s"}, true},          {{"-S"}, true},     {{"-xs"}, true},
        {{"-fullscreen"}, true}, {{"s"}, false},     {{"-f"}, false},
        {{"x"}, false},          {{}, false},        {{"-f", "x", "-Ss"}, true},
        {{"-"}, false},          {{"--size"}, true},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("viewer")};
        // The reference matters: argv holds pointers into the strings of c.args, and a copy would
        // be gone after each turn of the loop.
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(scanCommandLine(static_cast<int>(argv.size()), argv.data()), c.fullScreen)
            << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(CommandLine, ViewportWidthIsTheNextMultipleOfFour) {
    // Multiples of four, 0 included, stay as they are, and anything else goes up: 801 to 804, 1 to
    // 4.
    for (auto [w, expected] :
         {std::pair{800, 800}, {801, 804}, {802, 804}, {803, 804}, {1, 4}, {0, 0}})
        EXPECT_EQ(viewportWidth(w), expected) << w;
}

} // namespace
