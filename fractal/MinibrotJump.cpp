// What `n` asks and where it goes, without a window.
#include "fractal/MinibrotJump.h"

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseSteering.h"

#include <algorithm>
#include <cmath>

namespace {

// The height of the frame's part of the plane, as decimal text.
std::string heightOf(const PreciseView& byWidth, FrameSize frame) {
    MpfrNumber h(96);
    h.set(byWidth.viewWidth);
    mpfr_mul_si(h.get(), h.get(), std::max(frame.height, 1), MPFR_RNDN);
    mpfr_div_si(h.get(), h.get(), std::max(frame.width, 1), MPFR_RNDN);
    return decimalText(h.get(), 30);
}

} // namespace

MinibrotQuery minibrotQueryFor(const SteeredView& view, FrameSize frame) {
    const PreciseView shown = byWidth(view.precise(), frame);
    MinibrotQuery query;
    query.centre = ComplexText{shown.centerX, shown.centerY};
    query.width = shown.viewWidth;
    query.height = heightOf(shown, frame);
    query.bits = referencePrecision(shown, renderGrid);
    query.lastPeriod = lastPeriodFor(view.iterationLimit());
    query.seconds = minibrotSearchSeconds;
    return query;
}

MinibrotJump minibrotJump(const SteeredView& view, FrameSize frame, const FoundMinibrot& found) {
    const PreciseView shown = byWidth(view.precise(), frame);
    // Where the nucleus lies in the frame now, in pixels from its centre;
    // the frame's height spans height / width widths.
    const double dx = widthsBetween(found.nucleus.re, shown.centerX, shown) * frame.width;
    const double dy = widthsBetween(found.nucleus.im, shown.centerY, shown) * frame.width;
    MinibrotJump jump;
    jump.centred = std::fabs(dx) < 1.0 && std::fabs(dy) < 1.0;
    jump.atX = frame.width / 2 + dx;
    jump.atY = frame.height / 2 + dy;
    jump.target = shown;
    jump.target.centerX = found.nucleus.re;
    jump.target.centerY = found.nucleus.im;
    jump.target.zoom = jump.centred ? found.zoom : halfwayZoom(heightOf(shown, frame), found.zoom);
    jump.target.viewWidth.clear();
    jump.leastLimit = minibrotIterations(found.period, 0);
    return jump;
}
