// A zoom video's keyframes: the views from the whole set to the target, with sizes and limits.
#pragma once

#include "tool/RenderRequest.h"
#include "tool/video/DivePlan.h"

#include <string>

// Every frame is centred on the target's centre, which keeps still while
// the view narrows about it: the first frames show the whole set around
// it, off-centre. So every keyframe is centred where the target's reference
// orbit lies, and each frame is its two keyframes scaled about their common
// centre, with no resampling across an offset.
class Dive {
public:
    // The dive down to `target` (the request's view, frame size and video
    // settings), or false with a one-line reason in `error`.
    static bool make(const RenderRequest& target, Dive& dive, std::string& error);

    const DivePlan& plan() const { return timeline; }
    int keyframeCount() const { return timeline.keyframeCount(); }
    // Keyframe k: the target's view 2^k times as wide (to 40 digits), on the keyframe grid
    // (the frame's size times the video's keyframe scale), with its limit; keyframe 0 is
    // the target's request itself on that grid. No output set.
    RenderRequest keyframe(int k) const;
    // Its file's name in the keyframes' folder.
    static std::string keyframeFileName(int k);

    int frameWidth() const { return frame.width; }
    int frameHeight() const { return frame.height; }
    int keyframeWidth() const { return key.width; }
    int keyframeHeight() const { return key.height; }

    // Every keyframe coloured with this density from now on, in place of
    // an automatic one.
    void fixDensity(double density) { target.view.style.density = density; }

private:
    RenderRequest target; // on the keyframe grid
    FrameSize frame{0, 0}, key{0, 0};
    DivePlan timeline;
    long long ownAtTarget = 0, targetLimit = 0;
};

// The width of the first frame, centred on the target, that shows all of
// the viewer's start view (for a Julia set, the same about 0) at the
// frame's aspect: as a base-2 logarithm.
double startLog2Width(const PreciseView& target, FrameSize frame);
