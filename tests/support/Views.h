// The views that tests and benchmarks share, as the viewer's own View values.
#pragma once

#include "fractal/View.h"

namespace testviews {

// The start view: most texels escape within a few iterations.
inline View start() { return View{}; }

// The seahorse valley at the width of the README's poster.
inline View seahorse() {
    View v;
    v.centerX = -0.743643887037151;
    v.centerY = 0.131825904205330;
    v.viewWidth = 0.003;
    return v;
}

// Deep in the seahorse valley, where texels run to thousands of iterations
// and many never escape: the limit is fixed at the largest the viewer uses.
inline View deepSeahorse() {
    View v = seahorse();
    v.viewWidth = 1e-10;
    v.fixedIterations = 4096;
    return v;
}

// The Julia set of -0.8 + 0.156i over the whole of it.
inline View juliaSet() {
    View v;
    v.centerX = 0.0;
    v.centerY = 0.0;
    v.viewWidth = 3.2;
    v.juliaMode = true;
    v.juliaX = -0.8;
    v.juliaY = 0.156;
    return v;
}

// The evaluation as the viewer sets it up in a window of this size.
inline EvalParams viewerParams(const View& v, FrameSize window = FrameSize{800, 600}) {
    return evalParams(v, v.geometryIn(window));
}

} // namespace testviews
