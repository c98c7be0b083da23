// A zoom video's keyframes: the views from the whole set to the target, with sizes and limits.
#include "tool/video/Dive.h"

#include "fractal/numbers/MpfrNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

double log2Width(const PreciseView& view, GridSize grid) {
    const FloatExp width = preciseScale(view, grid).width;
    return std::log2(width.mantissa) + width.exponent;
}

// The view's own limit, whatever limit it was given.
long long ownLimit(PreciseView view, GridSize grid) {
    view.fixedIterations = 0;
    return iterationLimitFor(view, grid);
}

// `decimal` times 2^k, to 40 significant digits: a relative error below
// 1e-39, far below a pixel at any size, where the exact product of a deep
// zoom's text would carry a digit more for each halving (thousands of
// digits for each of thousands of keyframes at 1e-1000).
std::string scaledByPowerOfTwo(const std::string& decimal, long k) {
    MpfrNumber value(256);
    value.set(decimal);
    mpfr_mul_2si(value.get(), value.get(), k, MPFR_RNDN);
    return decimalText(value.get(), 40);
}

} // namespace

double startLog2Width(const PreciseView& target, FrameSize frame) {
    // A Julia set lies within |z| <= 2 about 0, symmetric there: its whole
    // view is the viewer's start width about 0.
    PreciseView start;
    if (target.juliaMode)
        start.centerX = start.centerY = "0";
    const double aspect = static_cast<double>(frame.width) / frame.height;
    const double dx = std::fabs(std::strtod(target.centerX.c_str(), nullptr) -
                                std::strtod(start.centerX.c_str(), nullptr));
    const double dy = std::fabs(std::strtod(target.centerY.c_str(), nullptr) -
                                std::strtod(start.centerY.c_str(), nullptr));
    const double startWidth = std::strtod(start.viewWidth.c_str(), nullptr);
    // Half the start view's width, or its height in widths, on each side of
    // the start's centre, and the target's offset from it on top.
    return std::log2(startWidth + 2.0 * std::max(dx, dy * aspect));
}

bool Dive::make(const RenderRequest& request, Dive& dive, std::string& error) {
    dive.frame = FrameSize{request.width, request.height};
    const double scale = request.video.keyframeScale;
    const double keyWidth = request.width * scale, keyHeight = request.height * scale;
    if (keyWidth != std::floor(keyWidth) || keyHeight != std::floor(keyHeight)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "--keyframe-scale: %d x %d times %g is not a whole number of pixels",
                      request.width, request.height, scale);
        error = text;
        return false;
    }
    dive.key = FrameSize{static_cast<int>(keyWidth), static_cast<int>(keyHeight)};
    if (dive.key.width > maxImageSide || dive.key.height > maxImageSide) {
        error = "the keyframes, " + std::to_string(dive.key.width) + " x " +
                std::to_string(dive.key.height) + ", would be larger than a PNG takes";
        return false;
    }
    dive.target = request;
    dive.target.width = dive.key.width;
    dive.target.height = dive.key.height;
    const VideoRequest& v = request.video;
    DiveSettings s;
    s.startLog2Width = startLog2Width(request.view, dive.frame);
    s.targetLog2Width = log2Width(request.view, request.grid());
    s.secondsPerZoom = v.secondsPerZoom;
    s.framesPerSecond = v.framesPerSecond;
    s.holdSeconds = v.holdSeconds;
    if (!DivePlan::make(s, dive.timeline, error))
        return false;
    const int count = dive.timeline.keyframeCount();
    if (v.keyframesOnly && v.lastKeyframe >= count) {
        error = "--keyframe-range: this dive has keyframes 0 to " + std::to_string(count - 1);
        return false;
    }
    dive.ownAtTarget = ownLimit(request.view, dive.target.grid());
    dive.targetLimit = iterationLimitFor(request.view, dive.target.grid());
    return true;
}

RenderRequest Dive::keyframe(int k) const {
    RenderRequest r = target;
    if (k == 0)
        return r;
    PreciseView& view = r.view;
    std::string& extent = view.zoom.empty() ? view.viewWidth : view.zoom;
    extent = scaledByPowerOfTwo(extent, view.zoom.empty() ? k : -k);
    const long long own = ownLimit(view, r.grid());
    const long long limit =
        keyframeLimit(own, ownAtTarget, targetLimit, k, timeline.keyframeCount() - 1);
    view.fixedIterations = limit == own ? 0 : limit;
    return r;
}

std::string Dive::keyframeFileName(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "keyframe_%04d.png", k);
    return name;
}
