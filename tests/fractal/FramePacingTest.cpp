// The window's frames while texels come in: their period follows what they cost, within its bounds.
#include "fractal/FramePacing.h"

#include <gtest/gtest.h>

namespace {

using Clock = FramePacing::Clock;

Clock::time_point at(double seconds) {
    return Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds + 1000.0));
}

// Frames that each take `cost` seconds of the window's thread, `count` of
// them from `start` on, with no wait between them; returns when the last ended.
double drawFrames(FramePacing& pacing, double start, double cost, int count) {
    double now = start;
    for (int k = 0; k < count; ++k) {
        pacing.callEnds(true, at(now));
        now += cost;
        pacing.callBegins(at(now));
    }
    return now;
}

// The period is the frames' cost times periodOverCost, bounded by a sixtieth
// of a second below (a GPU's cheap frames) and half a second above (a
// software driver's dear ones), and a frame is due once the period since
// the last one has passed.
TEST(FramePacing, ThePeriodFollowsTheFramesCostWithinItsBounds) {
    struct Case {
        double cost, period;
    } cases[] = {
        {0.0005, FramePacing::shortestPeriod},
        {0.02, 0.02 * FramePacing::periodOverCost},
        {0.045, FramePacing::longestPeriod},
    };
    for (const Case& c : cases) {
        FramePacing pacing;
        EXPECT_EQ(pacing.period(), FramePacing::shortestPeriod);
        const double end = drawFrames(pacing, 0.0, c.cost, 40);
        EXPECT_NEAR(pacing.period(), c.period, 1e-9) << c.cost;
        pacing.callEnds(true, at(end));
        EXPECT_NEAR(pacing.secondsToNextFrame(at(end + 0.001)), c.period - 0.001, 1e-6);
        EXPECT_LE(pacing.secondsToNextFrame(at(end + c.period)), 1e-9);
    }
}

// Only the time after a call that asked for a frame is a frame's: idle calls
// that drew nothing, however far apart, leave the period as it was; and one
// frame moves it only halfway toward its own cost.
TEST(FramePacing, OnlyFramesCountAndOneFrameMovesThePeriodOnlyHalfway) {
    FramePacing pacing;
    double now = drawFrames(pacing, 0.0, 0.02, 40);
    const double settled = pacing.period();
    for (int k = 0; k < 10; ++k) {
        pacing.callEnds(false, at(now));
        now += 0.3;
        pacing.callBegins(at(now));
    }
    EXPECT_EQ(pacing.period(), settled);
    drawFrames(pacing, now, 0.0, 1);
    EXPECT_NEAR(pacing.period(), settled / 2, 1e-9);
}

// A window at rest makes no idle calls: the minute until the next is not
// what the last frame cost.
TEST(FramePacing, ARestIsNoFramesCost) {
    FramePacing pacing;
    const double now = drawFrames(pacing, 0.0, 0.02, 40);
    const double settled = pacing.period();
    pacing.callEnds(true, at(now));
    pacing.rests();
    pacing.callBegins(at(now + 60.0));
    EXPECT_EQ(pacing.period(), settled);
}

} // namespace
