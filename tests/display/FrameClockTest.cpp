// The frame clock: seconds since start, the one-second rate windows, the 32-bit wrap.
#include "display/FrameClock.h"
#include "display/MilliClock.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// Runs the frame clock on a fake millisecond counter, so a test picks the exact reading behind
// each frame. Call start before tickAt: it installs the fake source that tickAt then moves, and
// TearDown takes it out again so that it doesn't outlive the test.
class FrameClock : public testing::Test {
protected:
    void start(uint32_t ms) {
        fakeclock::install(ms);
        startFrameClock(stamps, readings());
    }
    void tickAt(uint32_t ms) {
        fakeclock::set(ms);
        tickFrameClock(stamps, readings());
    }
    FrameStats& readings() { return stats; }
    void TearDown() override { fakeclock::uninstall(); }

    FrameClockStamps stamps;
    // The -1 values match no reading the tests expect, so a start that left them unwritten would
    // show.
    FrameStats stats{-1.0f, -1.0f, -1, 0.0, 0.0};
};

TEST_F(FrameClock, StartsAtZeroWithFiftyFramesPerSecond) {
    start(5000);
    EXPECT_EQ(stats.clockSeconds, 0.0f);
    EXPECT_EQ(stats.framesPerSecond, 50.0f);
    EXPECT_EQ(stats.framesThisSecond, 0);
    tickAt(5250);
    EXPECT_FLOAT_EQ(stats.clockSeconds, 0.25f);
    EXPECT_EQ(stats.framesPerSecond, 50.0f);
}

TEST_F(FrameClock, WindowClosesAtExactlyOneSecondNotBefore) {
    start(0);
    tickAt(999);
    EXPECT_EQ(stats.framesThisSecond, 1);
    EXPECT_EQ(stats.framesPerSecond, 50.0f);
    tickAt(1000);
    EXPECT_EQ(stats.framesThisSecond, 0);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, 1.0f); // one frame counted in 1.0 s
    EXPECT_EQ(stamps.rateStartMs, 1000u);
}

// Ticks at 100 to 900 are counted and the one at 1000 only closes the window: 9 frames in 1.0 s.
// The second window counts 1100 to 1900, so the rate is 9 again, not 10.
TEST_F(FrameClock, ClosingFrameIsCountedInNeitherWindow) {
    start(0);
    for (uint32_t t = 100; t <= 1000; t += 100)
        tickAt(t);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, 9.0f);
    for (uint32_t t = 1100; t <= 2000; t += 100)
        tickAt(t);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, 9.0f);
}

// The tick at 1500 closes a window in which nothing was counted, so the rate is 0 / 1.5 s; the
// tick at 3000 does the same.
TEST_F(FrameClock, FramesMoreThanASecondApartMeasureZero) {
    start(0);
    tickAt(1500);
    EXPECT_EQ(stats.framesPerSecond, 0.0f);
    tickAt(3000);
    EXPECT_EQ(stats.framesPerSecond, 0.0f);
    EXPECT_FLOAT_EQ(stats.clockSeconds, 3.0f);
}

TEST_F(FrameClock, SecondStartChangesNothing) {
    start(100);
    tickAt(700);
    fakeclock::set(90000);
    startFrameClock(stamps, readings());
    EXPECT_FLOAT_EQ(stats.clockSeconds, 0.6f);
    EXPECT_EQ(stats.framesThisSecond, 1);
    EXPECT_EQ(stamps.clockStartMs, 100u);
    EXPECT_EQ(stamps.rateStartMs, 100u);
}

TEST_F(FrameClock, WrapOfTheMillisecondCounterIsHarmless) {
    start(0xFFFFFF00u); // 256 ms before the wrap
    tickAt(0x00000100u);
    // In unsigned 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200, so 512 ms have passed.
    EXPECT_FLOAT_EQ(stats.clockSeconds, 0.512f);
    EXPECT_EQ(stats.framesThisSecond, 1);
    tickAt(0x00000300u); // 1.024 s after the start, across the wrap
    EXPECT_FLOAT_EQ(stats.framesPerSecond, static_cast<float>(1 / 1.024));
}

TEST_F(FrameClock, NoFramesMeansNoChange) {
    start(0);
    tickAt(400);
    fakeclock::set(100000);
    EXPECT_FLOAT_EQ(stats.clockSeconds, 0.4f);
}

TEST_F(FrameClock, OriginMovesOnEveryHourSoTimeKeepsItsResolution) {
    start(0xF0000000u);
    fakeclock::set(0xF0000000u + clockRebaseMs - 1);
    EXPECT_EQ(tickFrameClock(stamps, readings()), 0.0);
    EXPECT_FLOAT_EQ(stats.clockSeconds, 3599.999f);
    stats.renderStart = 3599.5;
    fakeclock::set(0xF0000000u + clockRebaseMs + 250);
    // The return value is the number of seconds the origin moved, 0.0 on an ordinary frame. Times
    // kept outside the stats must be reduced by it; renderStart is shifted by the tick itself,
    // 3599.5 - 3600 = -0.5.
    EXPECT_EQ(tickFrameClock(stamps, readings()), 3600.0);
    EXPECT_FLOAT_EQ(stats.clockSeconds, 0.25f);
    // The running render's start moves back with the origin.
    EXPECT_DOUBLE_EQ(stats.renderStart, -0.5);
}

TEST_F(FrameClock, SixtyDaysOfFramesAcrossBothWrapsKeepDifferencesExact) {
    // A transition timed from the clock, moved back with its origin, measures
    // the same two seconds after 60 days as it would at the start.
    start(0x7FFF0000u);
    uint32_t now = 0x7FFF0000u;
    double transitionStart = 0.0;
    // 8640 frames cover 5,184,000,000 ms, more than 2^32, so the counter passes both 0x80000000
    // and zero.
    for (int frame = 0; frame < 60 * 24 * 6; ++frame) { // a frame every 10 minutes
        now += 600000u;
        fakeclock::set(now);
        transitionStart -= tickFrameClock(stamps, readings());
        ASSERT_GE(stats.clockSeconds, 0.0f);
        ASSERT_LT(stats.clockSeconds, 3600.0f);
        transitionStart = stats.clockSeconds;
    }
    now += 2000u;
    fakeclock::set(now);
    // Subtracting the origin's move keeps the start and the new reading on the same origin,
    // whichever frame moves it.
    transitionStart -= tickFrameClock(stamps, readings());
    EXPECT_NEAR(stats.clockSeconds - transitionStart, 2.0, 0.001);
}

TEST(MilliClock, SecondsBetweenReadsTheDifferenceAsSigned) {
    EXPECT_DOUBLE_EQ(secondsBetween(0xFFFFFFF0u, 0x10u), 0.032);
    // A reading 1 ms earlier must give a small negative time, not the 4294967.295 s of an unsigned
    // difference.
    EXPECT_DOUBLE_EQ(secondsBetween(1000, 999), -0.001);
    EXPECT_DOUBLE_EQ(secondsBetween(0, 0x7FFFFFFFu), 2147483.647);
}

TEST(MilliClock, SystemCounterMovesForward) {
    setMillisecondSource(nullptr);
    const uint32_t a = millisecondCount();
    uint32_t b = a;
    // Spins until the count changes; the cap makes a stuck counter fail the check below instead of
    // hanging the test.
    for (int i = 0; i < 100000000 && b == a; ++i)
        b = millisecondCount();
    EXPECT_EQ(static_cast<int32_t>(b - a) > 0, true);
}

} // namespace
