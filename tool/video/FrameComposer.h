// A video frame made from the two keyframes whose widths bracket its own.
#pragma once

#include "fractal/Image.h"
#include "tool/video/DivePlan.h"

// Frame `span` from keyframe `outer` (twice as wide as `inner`) and
// `inner`, null where the outer keyframe is the target's. Both keyframes
// show the frame's centre at their own centre, with the frame's aspect, at
// any size. Each frame pixel averages the keyframe pixels its area covers;
// where the inner keyframe covers the frame it has the span's weight,
// fading to nothing over a border that narrows to none as the frame
// reaches the inner keyframe's width, so that nothing jumps there.
// Rows from firstRow to endRow, so that threads can share a frame.
void composeFrame(const Image& outer, const Image* inner, const FrameSpan& span, Image& frame,
                  int firstRow, int endRow);
