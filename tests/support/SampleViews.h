// The view of k x k samples a texel, as a test works it out from the view's own geometry.
#pragma once

#include "fractal/Evaluator.h"

namespace testviews {

// A texel stands for the point at its middle, and its samples lie at
// (i + 1/2) / k of it.
inline EvalParams samplesView(const EvalParams& p, int k) {
    EvalParams s = p;
    s.stepX = p.stepX / k;
    s.stepY = p.stepY / k;
    s.originX = p.originX - (k - 1) / (2.0 * k) * p.stepX;
    s.originY = p.originY - (k - 1) / (2.0 * k) * p.stepY;
    return s;
}

} // namespace testviews
