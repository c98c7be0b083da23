// Frames composed in the real window: what the quads put on screen.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

using testwindow::Rgb;

namespace {

class Composition : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        testwindow::paintSurface(v.surfaceA, 255, 0, 0, 255); // red
        testwindow::paintSurface(v.surfaceB, 0, 0, 255, 255); // blue
        v.transition.frontSurface = v.surfaceA;
        v.transition.backSurface = v.surfaceB;
        v.scan.renderDone = true; // keep the renderer from painting over the test images
    }

    std::vector<uint8_t> frame() { return testwindow::drawAndRead(width, height); }
    Rgb at(const std::vector<uint8_t>& f, int x, int y) {
        return testwindow::pixelAt(f, width, x, y);
    }
    int width = 0, height = 0;
};

void expectColour(Rgb p, int r, int g, int b, int tolerance = 0) {
    EXPECT_NEAR(p.r, r, tolerance);
    EXPECT_NEAR(p.g, g, tolerance);
    EXPECT_NEAR(p.b, b, tolerance);
}

TEST_F(Composition, FrontSurfaceCoversTheWindowWhenNoTransitionRuns) {
    const auto f = frame();
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
        expectColour(at(f, x, y), 255, 0, 0);
}

TEST_F(Composition, UnrenderedSurfaceShowsTheClearedWindow) {
    testwindow::paintSurface(testwindow::viewer().surfaceA, 0, 0, 0, 0);
    expectColour(at(frame(), 400, 300), 0, 0, 0);
}

TEST_F(Composition, ZoomInStartsWithTheNewImageInvisibleAndEndsWithItCovering) {
    FractalViewer& v = testwindow::viewer();
    v.zoomIn(400, 300);
    // The surfaces swapped: blue is now the front (new) image, red the old.
    ASSERT_EQ(v.transition.frontSurface, v.surfaceB);
    v.scan.renderDone = true;
    auto f = frame(); // same clock reading as the zoom: progress 0
    EXPECT_TRUE(v.transition.transitionActive);
    expectColour(at(f, 400, 300), 255, 0, 0);
    expectColour(at(f, 10, 10), 255, 0, 0);

    fakeclock::advance(1000); // half way: s = 0.5, fade 0.25
    f = frame();
    const Rgb mid = at(f, 400, 300);
    EXPECT_NEAR(mid.r, 191, 2);
    EXPECT_NEAR(mid.b, 64, 2);

    fakeclock::advance(1000); // progress exactly 1: still the transition, at its end
    f = frame();
    EXPECT_TRUE(v.transition.transitionActive);
    expectColour(at(f, 400, 300), 0, 0, 255);
    expectColour(at(f, 0, 0), 0, 0, 255);
    expectColour(at(f, 799, 599), 0, 0, 255);

    fakeclock::advance(16);
    f = frame();
    EXPECT_FALSE(v.transition.transitionActive);
    expectColour(at(f, 400, 300), 0, 0, 255);
}

TEST_F(Composition, ZoomOutStartsWithTheOldImageOnTopAndFadesItOut) {
    FractalViewer& v = testwindow::viewer();
    v.zoomOut(400, 300);
    v.scan.renderDone = true;
    auto f = frame();
    expectColour(at(f, 400, 300), 255, 0, 0); // old image, opaque, on top
    fakeclock::advance(2000);
    f = frame();
    // At the end the old image is half size about the centre and transparent.
    expectColour(at(f, 400, 300), 0, 0, 255);
    expectColour(at(f, 5, 5), 0, 0, 255);
}

TEST_F(Composition, QuarterZoomInShowsTheOldImageGrowingAboutTheClick) {
    FractalViewer& v = testwindow::viewer();
    // Old image: left half red, right half green, so its motion is visible.
    for (int row = 0; row < 1024; ++row)
        for (int col = 512; col < 1024; ++col) {
            unsigned char* t = v.surfaceA->pixels + row * v.surfaceA->rowBytes + col * 4;
            t[0] = 0, t[1] = 255, t[2] = 0, t[3] = 255;
        }
    testwindow::paintSurface(v.surfaceB, 0, 0, 0, 0); // new image still empty
    testwindow::uploadSurface(v.surfaceA);
    v.zoomIn(200, 300); // the red/green edge at x = 400 moves right as the image grows
    v.scan.renderDone = true;
    fakeclock::advance(2000);
    const auto f = frame();
    // At the end the old image is 1600 wide starting at 400 - 400 = 0: the
    // click at x = 200 is now at the centre and the edge at 200 + 2 * 200 = 800.
    expectColour(at(f, 790, 300), 255, 0, 0);
    expectColour(at(f, 10, 300), 255, 0, 0);
}

} // namespace
