// A video frame made from the two keyframes whose widths bracket its own.
#pragma once

#include "tool/video/DivePlan.h"

#include <cstddef>
#include <vector>

// Red, green and blue bytes a pixel, rows top first.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(offset(0, h)) {}

    // Where pixel (x, y)'s red byte lies.
    std::size_t offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) *
               3;
    }
};

// Frame `span` from keyframe `outer` (twice as wide as `inner`) and
// `inner`, null where the outer keyframe is the target's. Both keyframes
// show the frame's centre at their own centre, with the frame's aspect, at
// any size. Each frame pixel averages the keyframe pixels its area covers;
// where the inner keyframe covers the frame it has the span's weight,
// fading to nothing over a border that narrows to none as the frame
// reaches the inner keyframe's width, so that nothing jumps there.
// Rows from firstRow to endRow, so that threads can share a frame.
void composeFrame(const RgbImage &outer, const RgbImage *inner, const FrameSpan &span,
                  RgbImage &frame, int firstRow, int endRow);
