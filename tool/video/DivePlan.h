// The time line of a zoom video: which width each frame shows, and the two keyframes it is made of.
#pragma once

#include <string>

// Widths are carried as base-2 logarithms: a deep target's width lies far
// below the double range, its logarithm never does.
struct DiveSettings {
    double startLog2Width = 0.0;  // the first frame's width
    double targetLog2Width = 0.0; // the last frame's: the target view
    double secondsPerZoom = 2.0;  // per factor of 2 in width
    double framesPerSecond = 60.0;
    double holdSeconds = 0.0; // the last frame kept on screen this long
};

// What frame i is composed of. Keyframe k has the width 2^k times the
// target's (keyframe 0 is the target). The frame lies between keyframe
// `outer`, which covers all of it, and keyframe outer - 1, half as wide,
// which covers its middle: `progress` goes from 0 at the outer keyframe's
// width to 1 at the inner one's, and the inner keyframe has the weight
// `innerWeight` where it covers the frame.
struct FrameSpan {
    double log2Width;
    int outer;
    double progress;
    double innerWeight;
};

// The inner keyframe's weight at `progress` t, which keeps the density of
// samples constant: b(t) = (1 - 4^-t) / (4^(1-t) - 4^-t), from 0 to 1.
double innerKeyframeWeight(double t);

// The iteration limit of keyframe k of `widest` + 1: its width's own limit
// `own`, times a factor that rises evenly in the logarithm along the dive,
// from 1 at the widest keyframe to the target's limit over its width's own
// limit (`ownAtTarget`), so that keyframe 0 has the target's limit exactly.
// Mid-dive views thus get the share of the target's extra iterations their
// depth calls for, not all of them.
long long keyframeLimit(long long own, long long ownAtTarget, long long targetLimit, int k,
                        int widest);

class DivePlan {
public:
    // The plan, or false with a one-line reason in `error`.
    static bool make(const DiveSettings& settings, DivePlan& plan, std::string& error);

    // Keyframes 0 .. keyframeCount() - 1; the last is as wide as the start
    // view or wider.
    int keyframeCount() const { return keyframes; }
    double keyframeLog2Width(int k) const { return settings.targetLog2Width + k; }

    // The dive's frames, the first at the start view's width and the last
    // at the target's, then the held frames.
    long long frameCount() const { return diveFrames + heldFrames; }
    long long diveFrameCount() const { return diveFrames; }
    FrameSpan frame(long long i) const;

private:
    DiveSettings settings;
    int keyframes = 0;
    long long diveFrames = 0, heldFrames = 0;
};
