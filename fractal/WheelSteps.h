// The wheel's steps remembered, so that a step back the other way returns to the very view it came from.
#pragma once

#include "fractal/SteeredView.h"

#include <cstddef>
#include <vector>

// A step in and a step out about the same pointer cancel in exact
// arithmetic, not in rounded: the start view's centre of 1e-6 moved by a
// fraction of a width of 4 keeps only the digits a double of that size
// holds, and a deep centre is rounded far below a texel, but rounded. So
// the steps are remembered: a step that undoes the last one (the other way,
// at the same pixel of a window of the same size, from the place that one
// reached) lands on the place that one started from, digit for digit. Any
// other step is kept in turn, so that several steps in are undone one by
// one; one from a place no step reached undoes nothing.
class WheelSteps {
public:
    // `now` is the view after a step about `at` in `frame` from `before`;
    // when that step undoes the last one, `now` takes that one's first place.
    void taken(const SteeredView& before, SteeredView& now, PixelPoint at, FrameSize frame,
               bool zoomIn);

    // Enough to come back from a dive of 2^256; older steps are let go.
    static constexpr std::size_t mostKept = 256;

private:
    struct Step {
        SteeredView from, to;
        PixelPoint at;
        FrameSize frame;
        bool zoomIn;
    };
    bool undoes(const Step& last, const SteeredView& before, PixelPoint at, FrameSize frame,
                bool zoomIn) const;

    std::vector<Step> steps;
};
