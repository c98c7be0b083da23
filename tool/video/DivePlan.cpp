// The time line of a zoom video.
#include "tool/video/DivePlan.h"

#include <algorithm>
#include <cmath>

namespace {

// More frames than any encoder run should be asked for: days of video.
constexpr double mostFrames = 1e8;

} // namespace

double innerKeyframeWeight(double t) {
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    return (1.0 - std::pow(4.0, -t)) / (std::pow(4.0, 1.0 - t) - std::pow(4.0, -t));
}

long long keyframeLimit(long long own, long long ownAtTarget, long long targetLimit, int k,
                        int widest) {
    if (k <= 0 || widest <= 0 || ownAtTarget <= 0)
        return targetLimit;
    const double share = static_cast<double>(widest - k) / widest;
    const double factor =
        std::pow(static_cast<double>(targetLimit) / static_cast<double>(ownAtTarget), share);
    return std::max(1LL, std::llround(static_cast<double>(own) * factor));
}

bool DivePlan::make(const DiveSettings& s, DivePlan& plan, std::string& error) {
    if (!(s.framesPerSecond > 0.0) || !std::isfinite(s.framesPerSecond)) {
        error = "the frame rate must be a positive number";
        return false;
    }
    if (!(s.secondsPerZoom > 0.0) || !std::isfinite(s.secondsPerZoom)) {
        error = "the seconds per zoom must be a positive number";
        return false;
    }
    if (!(s.holdSeconds >= 0.0) || !std::isfinite(s.holdSeconds)) {
        error = "the hold must be zero seconds or more";
        return false;
    }
    const double zooms = s.startLog2Width - s.targetLog2Width;
    if (!(zooms > 0.0)) {
        error = "the target view is not deeper than the start view";
        return false;
    }
    const double dive = std::round(zooms * s.secondsPerZoom * s.framesPerSecond);
    const double held = std::round(s.holdSeconds * s.framesPerSecond);
    if (dive + held > mostFrames) {
        error = "the video would have more than 100,000,000 frames";
        return false;
    }
    plan.settings = s;
    plan.keyframes = static_cast<int>(std::ceil(zooms)) + 1;
    // At least the start and the target, whatever the speed.
    plan.diveFrames = dive < 1.0 ? 2 : static_cast<long long>(dive) + 1;
    plan.heldFrames = static_cast<long long>(held);
    return true;
}

FrameSpan DivePlan::frame(long long i) const {
    const double zooms = settings.startLog2Width - settings.targetLog2Width;
    // Evenly spaced in the logarithm: a constant speed of zoom, the first
    // and last frames exactly at the start's and the target's widths.
    const long long last = diveFrames - 1;
    const double above =
        i >= last ? 0.0 : zooms - zooms * static_cast<double>(i) / static_cast<double>(last);
    const double outer = std::ceil(above);
    const double progress = outer - above;
    const double width = i <= 0 ? settings.startLog2Width : settings.targetLog2Width + above;
    return FrameSpan{width, static_cast<int>(outer), progress, innerKeyframeWeight(progress)};
}
