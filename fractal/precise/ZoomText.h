// The zoom a saved location writes for a view's width: as few digits as give the width back.
#pragma once

#include "fractal/View.h"

#include <string>

// The zoom Z by which the window's height spans 4 / Z, for a view `width`
// wide (decimal text, above 0) in `window`. It has the fewest significant
// digits whose width, 4 window.width / (Z window.height), rounds to the
// same double mantissa as `width` itself: the engines place texels from
// that mantissa, so a digit more would write rounding noise alone.
std::string zoomForWidth(const std::string& width, FrameSize window);
