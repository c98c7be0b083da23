// A zoom video's time line: constant speed from the start view to the target, and frames that pass
// through each keyframe without a jump.
#include "tool/video/DivePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

DivePlan planOf(const DiveSettings& s) {
    DivePlan plan;
    std::string error;
    EXPECT_TRUE(DivePlan::make(s, plan, error)) << error;
    return plan;
}

TEST(DivePlan, FramesRunAtConstantSpeedFromTheStartToTheTarget) {
    DiveSettings s;
    s.startLog2Width = 2.0;
    s.targetLog2Width = -3.5; // 5.5 zooms
    s.secondsPerZoom = 2.0;
    s.framesPerSecond = 6.0;
    s.holdSeconds = 1.5;
    const DivePlan plan = planOf(s);
    EXPECT_EQ(plan.keyframeCount(), 7);   // 0 .. 6: 2^6 times the target is wider than the start
    EXPECT_EQ(plan.diveFrameCount(), 67); // 5.5 zooms * 2 s * 6 frames, and the first
    EXPECT_EQ(plan.frameCount(), 67 + 9);
    EXPECT_EQ(plan.frame(0).log2Width, 2.0);
    EXPECT_EQ(plan.frame(66).log2Width, -3.5);
    EXPECT_EQ(plan.frame(70).log2Width, -3.5); // held
    const double step = plan.frame(0).log2Width - plan.frame(1).log2Width;
    EXPECT_NEAR(step, 1.0 / 12.0, 1e-12);
    for (long long i = 1; i < plan.diveFrameCount(); ++i)
        EXPECT_NEAR(plan.frame(i - 1).log2Width - plan.frame(i).log2Width, step, 1e-12) << i;
}

// At a keyframe's width the frame is that keyframe alone; just wider, it is
// almost all the keyframe as the inner one; nothing jumps in between.
TEST(DivePlan, AFrameAtAKeyframesWidthIsThatKeyframe) {
    DiveSettings s;
    s.startLog2Width = 1.0;
    s.targetLog2Width = -2.0;
    s.secondsPerZoom = 1.0;
    s.framesPerSecond = 4.0; // four frames per zoom: every fourth frame is a keyframe's width
    const DivePlan plan = planOf(s);
    ASSERT_EQ(plan.diveFrameCount(), 13);
    for (long long i = 0; i < plan.diveFrameCount(); ++i) {
        const FrameSpan f = plan.frame(i);
        EXPECT_NEAR(f.log2Width, -2.0 + f.outer - f.progress, 1e-12);
        if (i % 4 == 0) {
            EXPECT_EQ(f.progress, 0.0) << i;
            EXPECT_EQ(f.innerWeight, 0.0) << i;
            EXPECT_EQ(f.outer, 3 - static_cast<int>(i / 4)) << i;
        } else {
            EXPECT_GT(f.progress, 0.0) << i;
            EXPECT_LT(f.progress, 1.0) << i;
        }
    }
}

TEST(DivePlan, TheInnerWeightRisesSmoothlyFromZeroToOne) {
    EXPECT_EQ(innerKeyframeWeight(0.0), 0.0);
    EXPECT_EQ(innerKeyframeWeight(1.0), 1.0);
    double previous = 0.0;
    for (int k = 1; k <= 100; ++k) {
        const double b = innerKeyframeWeight(k / 100.0);
        EXPECT_GT(b, previous) << k;
        EXPECT_LT(b - previous, 0.05) << k; // no jump anywhere
        previous = b;
    }
    // The published form at one point, worked by hand: t = 1/2 gives
    // (1 - 1/2) / (2 - 1/2) = 1/3.
    EXPECT_NEAR(innerKeyframeWeight(0.5), 1.0 / 3.0, 1e-15);
}

// 1e50 with its file's limit: the width's own limit is 160 a decade
// (8000 at the target), the file asks for 263010.
TEST(DivePlan, TheLimitRisesFromTheWidthsOwnToTheTargets) {
    const int widest = 150; // own(150) is 775: the width of about 1e-5
    const auto own = [](int k) { return std::llround(8000.0 - 160.0 * k * std::log10(2.0)); };
    EXPECT_EQ(keyframeLimit(own(0), own(0), 263010, 0, widest), 263010);
    EXPECT_EQ(keyframeLimit(own(widest), own(0), 263010, widest, widest), own(widest));
    long long previous = keyframeLimit(own(widest), own(0), 263010, widest, widest);
    for (int k = widest - 1; k >= 0; --k) {
        const long long limit = keyframeLimit(own(k), own(0), 263010, k, widest);
        EXPECT_GE(limit, previous) << k;
        EXPECT_GE(limit, own(k)) << k;
        previous = limit;
    }
    // Half way down in the logarithm of the extra: sqrt(263010 / 8000) times
    // the width's own limit there.
    const long long half = keyframeLimit(own(75), own(0), 263010, 75, widest);
    EXPECT_NEAR(static_cast<double>(half), own(75) * std::sqrt(263010.0 / 8000.0), 1.0);
}

TEST(DivePlan, BadSettingsSayWhy) {
    const struct {
        const char* name;
        DiveSettings settings;
        const char* says;
    } cases[] = {
        {"no frames a second", {2.0, -10.0, 2.0, 0.0, 0.0}, "frame rate"},
        {"NaN frames a second", {2.0, -10.0, 2.0, std::nan(""), 0.0}, "frame rate"},
        {"no time per zoom", {2.0, -10.0, 0.0, 30.0, 0.0}, "seconds per zoom"},
        {"a negative hold", {2.0, -10.0, 2.0, 30.0, -1.0}, "hold"},
        {"a target as wide as the start", {2.0, 2.0, 2.0, 30.0, 0.0}, "not deeper"},
        {"a target wider than the start", {2.0, 3.0, 2.0, 30.0, 0.0}, "not deeper"},
        {"days of video", {2.0, -3600.0, 1e4, 60.0, 0.0}, "frames"},
    };
    for (const auto& c : cases) {
        DivePlan plan;
        std::string error;
        EXPECT_FALSE(DivePlan::make(c.settings, plan, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
