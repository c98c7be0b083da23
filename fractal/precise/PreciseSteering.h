// The zoom and pan commands on a view of exact decimal numbers: what the viewer steers by below the switch width.
#pragma once

#include "fractal/precise/PreciseView.h"

// The exact decimal text of a view held in doubles: every double is a
// finite binary fraction, written out with the digits that read back to it.
PreciseView preciseViewOf(const View& view);

// The counterparts of View::zoomInAbout and zoomOutAbout: the plane point
// under window pixel `at` of the view as shown in `frame` becomes the
// centre, and the width halves (in) or doubles. The point is
//     centre + width * (2 at - frame) / (2 frame.width)
// in both directions (the window's height spans frame.height / frame.width
// widths), computed with MPFR to 2^-64 of a texel of the new view on the
// render grid. The width, or the zoom for a view given by its zoom, changes
// by exactly a factor of two in decimal: it never loses a digit, and a
// halving adds at most one.
PreciseView zoomedAbout(const PreciseView& view, PixelPoint at, FrameSize frame, bool zoomIn);

// The counterpart of View::zoomKeepingPoint: the width halves (in) or
// doubles as zoomedAbout's does, and the plane point under pixel `at`
// stays under it. The centre moves by half the way to the point (in) or
// once that way back (out):
//     centre + width * (2 at - frame) / (4 frame.width)   in
//     centre - width * (2 at - frame) / (2 frame.width)   out
// to the same precision as zoomedAbout's.
PreciseView zoomedKeeping(const PreciseView& view, PixelPoint at, FrameSize frame, bool zoomIn);

// The counterpart of View::pan: the centre moves by dx widths and dy
// heights of the view as shown in `frame`.
PreciseView panned(const PreciseView& view, double dx, double dy, FrameSize frame);

// (a - b) in widths of `view`, for two coordinates a and b near its centre:
// how far apart two deep centres lie on the screen.
double widthsBetween(const std::string& a, const std::string& b, const PreciseView& view);

// Whether the deep engine can draw the view: not narrower than its depth
// limit.
bool withinDeepLimit(const PreciseView& view);

// A view given by its zoom (the frame's height spans 4 / Z) as the same view
// given by its width, for a frame of this size; a view given by its width
// as it is.
PreciseView byWidth(const PreciseView& view, FrameSize frame);
