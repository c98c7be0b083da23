// How often the window draws while its picture fills in from other threads.
#include "fractal/FramePacing.h"

#include <algorithm>

namespace {

double secondsBetween(FramePacing::Clock::time_point from, FramePacing::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

void FramePacing::callBegins(Clock::time_point now) {
    if (!framePending)
        return;
    // Half the weight on the newest frame: one slow frame (a resize, a
    // pass's whole texture uploaded) moves the period, but not all the way.
    frameSeconds = 0.5 * frameSeconds + 0.5 * secondsBetween(lastReturn, now);
    framePending = false;
}

void FramePacing::callEnds(bool frame, Clock::time_point now) {
    framePending = frame;
    lastReturn = now;
    if (frame)
        lastFrame = now;
}

double FramePacing::period() const {
    return std::clamp(periodOverCost * frameSeconds, shortestPeriod, longestPeriod);
}

double FramePacing::secondsToNextFrame(Clock::time_point now) const {
    return period() - secondsBetween(lastFrame, now);
}
