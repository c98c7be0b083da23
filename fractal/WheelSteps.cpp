// The wheel's steps remembered, so that a step back the other way returns to the very view it came from.
#include "fractal/WheelSteps.h"

bool WheelSteps::undoes(const Step& last, const SteeredView& before, PixelPoint at, FrameSize frame,
                        bool zoomIn) const {
    return last.zoomIn != zoomIn && last.at.x == at.x && last.at.y == at.y &&
           last.frame.width == frame.width && last.frame.height == frame.height &&
           before.samePlace(last.to);
}

void WheelSteps::taken(const SteeredView& before, SteeredView& now, PixelPoint at, FrameSize frame,
                       bool zoomIn) {
    if (!steps.empty() && undoes(steps.back(), before, at, frame, zoomIn)) {
        now.takePlaceOf(steps.back().from);
        steps.pop_back();
        return;
    }
    if (steps.size() == mostKept)
        steps.erase(steps.begin());
    steps.push_back(Step{before, now, at, frame, zoomIn});
}
