// Zoom transition arithmetic: the click clamp, the motion tables of clicks and wheel steps, and the progress of a frame.
#include "display/Transition.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Expected {
    float startX, endX, startY, endY, startW, endW, startH, endH, startAlpha, endAlpha;
};

void expectMotion(const Motion& m, const Expected& e) {
    EXPECT_FLOAT_EQ(m.startX, e.startX);
    EXPECT_FLOAT_EQ(m.endX, e.endX);
    EXPECT_FLOAT_EQ(m.startY, e.startY);
    EXPECT_FLOAT_EQ(m.endY, e.endY);
    EXPECT_FLOAT_EQ(m.startW, e.startW);
    EXPECT_FLOAT_EQ(m.endW, e.endW);
    EXPECT_FLOAT_EQ(m.startH, e.startH);
    EXPECT_FLOAT_EQ(m.endH, e.endH);
    EXPECT_FLOAT_EQ(m.startAlpha, e.startAlpha);
    EXPECT_FLOAT_EQ(m.endAlpha, e.endAlpha);
}

TEST(ZoomInMotions, OldImageGrowsAboutTheClickAndNewImageFadesIn) {
    const ZoomMotions m = zoomInMotions(800, 600, 300, 200);
    expectMotion(m.back, {0, 400 - 600, 0, 300 - 400, 800, 1600, 600, 1200, 1, 1});
    expectMotion(m.front, {100, 0, 50, 0, 400, 800, 300, 600, 0, 1});
}

TEST(ZoomInMotions, OddWindowUsesIntegerHalves) {
    const ZoomMotions m = zoomInMotions(801, 601, 401, 301);
    EXPECT_FLOAT_EQ(m.back.endX, 400 - 802);
    EXPECT_FLOAT_EQ(m.back.endY, 300 - 602);
    EXPECT_FLOAT_EQ(m.front.startX, 401 - 200.25f);
    EXPECT_FLOAT_EQ(m.front.startW, 400.5f);
}

// Where the window point (x, y) lies in the quad of `m` at eased progress
// `s`, as a fraction of its width and height.
std::pair<double, double> fractionAt(const Motion& m, double s, double x, double y) {
    const double left = m.startX + s * (m.endX - m.startX),
                 top = m.startY + s * (m.endY - m.startY);
    const double w = m.startW + s * (m.endW - m.startW), h = m.startH + s * (m.endH - m.startH);
    return {(x - left) / w, (y - top) / h};
}

// A wheel step in or out, from the window or on from a step under way: at
// every moment of the glide the pointer shows the same point of both
// images, the one it showed when the step began.
TEST(WheelMotions, BothImagesKeepThePointUnderThePointer) {
    const QuadPlace window{0, 0, 800, 600};
    const QuadPlace midGlide = scaledAbout(window, 610, 140, 1.3);
    const struct {
        const char* what;
        QuadPlace from;
        double factor;
    } steps[] = {{"in", window, 2.0}, {"out", window, 0.5}, {"on from a glide", midGlide, 2.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const QuadPlace to = scaledAbout(step.from, 610, 140, step.factor);
        const ZoomMotions m = wheelMotions(800, 600, step.from, 1.0, to, step.factor < 1);
        const std::pair<double, double> old = fractionAt(m.back, 0, 610, 140);
        EXPECT_NEAR(old.first, (610 - step.from.x) / step.from.w, 1e-6);
        for (const double s : {0.0, 0.3, 0.7, 1.0}) {
            const std::pair<double, double> back = fractionAt(m.back, s, 610, 140);
            const std::pair<double, double> front = fractionAt(m.front, s, 610, 140);
            EXPECT_NEAR(back.first, old.first, 1e-6);
            EXPECT_NEAR(back.second, old.second, 1e-6);
            // The new view covers the part of the old one about the pointer.
            EXPECT_NEAR(front.first, 610.0 / 800, 1e-6);
            EXPECT_NEAR(front.second, 140.0 / 600, 1e-6);
        }
        EXPECT_FLOAT_EQ(m.front.endW, 800);
        EXPECT_FLOAT_EQ(m.back.endW, static_cast<float>(step.from.w * step.factor));
        // Zooming out the old image fades out on top; zooming in the new one fades in.
        EXPECT_EQ(m.back.endAlpha, step.factor < 1 ? 0.0f : 1.0f);
        EXPECT_EQ(m.front.startAlpha, step.factor < 1 ? 1.0f : 0.0f);
    }
}

TEST(ZoomOutMotions, NewImageStartsWithTheClickUnderTheCursor) {
    // Default view in 800 x 600, click at (100, 450): the new centre is that
    // point and the width doubles to 8.
    const double oldX = -0.5, oldY = 0.000001;
    const double newX = (100.0 / 800) * 4.0 + -2.5;
    const double newY = (450.0 / 600) * 3.0 + (0.000001 - 1.5);
    const ZoomOutView view{oldX, oldY, newX - 4.0, newY - 3.0, 8.0, 6.0};
    const ZoomMotions m = zoomOutMotions(800, 600, 100, 450, view);
    expectMotion(m.back, {0, 400 - 50, 0, 300 - 225, 800, 400, 600, 300, 1, 0});
    // For even sizes the start rectangle is (x - W, y - H, 2W, 2H).
    expectMotion(m.front, {100 - 800, 0, 450 - 600, 0, 1600, 800, 1200, 600, 1, 1});
}

TEST(TransitionFrame, ProgressEasingAndEnd) {
    const struct {
        float clock;
        double start;
        float eased, fade;
        bool ended;
    } cases[] = {
        {10.0f, 10.0, 0.0f, 0.0f, false},  {10.5f, 10.0, 0.15625f, 0.0625f, false},
        {11.0f, 10.0, 0.5f, 0.25f, false}, {11.5f, 10.0, 0.84375f, 0.5625f, false},
        {12.0f, 10.0, 1.0f, 1.0f, false}, // exactly 1 still draws the transition
        {12.001f, 10.0, 1.0f, 1.0f, true}, {500.0f, 10.0, 1.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        const TransitionFrame f = transitionFrame(c.clock, c.start, 2.0);
        EXPECT_FLOAT_EQ(f.eased, c.eased) << c.clock;
        EXPECT_FLOAT_EQ(f.fade, c.fade) << c.clock;
        EXPECT_EQ(f.ended, c.ended) << c.clock;
    }
}

TEST(TransitionFrame, EndIsDecidedBeforeNarrowingToFloat) {
    // A progress a hair above 1 rounds to 1.0f, yet the transition is over.
    const float clock = 1.0f;
    const double start = 1.0 - 2.0 * (1.0 + 1e-12);
    EXPECT_TRUE(transitionFrame(clock, start, 2.0).ended);
}

} // namespace
