// The `n` key: a search for the nearest minibrot, and the jump once it is found.
#include "fractal/FractalViewer.h"

#include "display/MilliClock.h"
#include "fractal/WindowToolkit.h"
#include "fractal/precise/MpfrNumber.h"
#include "fractal/precise/PreciseSteering.h"

#include <algorithm>
#include <cmath>

namespace {

// How long the news of a search's end stays at the foot of the window.
constexpr double newsSeconds = 6.0;

// The height of the window's part of the plane, as decimal text.
std::string heightOf(const PreciseView& byWidth, FrameSize window) {
    MpfrNumber h(96);
    h.set(byWidth.viewWidth);
    mpfr_mul_si(h.get(), h.get(), std::max(window.height, 1), MPFR_RNDN);
    mpfr_div_si(h.get(), h.get(), std::max(window.width, 1), MPFR_RNDN);
    return decimalText(h.get(), 30);
}

} // namespace

void FractalViewer::findMinibrot() {
    if (view.plain().juliaMode) {
        say("minibrots belong to the Mandelbrot set: j goes back to it", newsSeconds);
        return;
    }
    const FrameSize window = toolkitWindowSize();
    const PreciseView shown = byWidth(view.precise(), window);
    MinibrotQuery query;
    query.centre = ComplexText{shown.centerX, shown.centerY};
    query.width = shown.viewWidth;
    query.height = heightOf(shown, window);
    query.bits = referencePrecision(shown, renderGrid);
    query.lastPeriod = lastPeriodFor(view.iterationLimit());
    if (!hunt.start(query)) {
        say("no thread to search with", newsSeconds);
        return;
    }
    say("", 0);
}

void FractalViewer::takeHunt() {
    const MinibrotHunt::State state = hunt.state();
    if (state == MinibrotHunt::State::none) {
        hunt.dismiss();
        say("no minibrot within the view", newsSeconds);
    }
    if (state != MinibrotHunt::State::found)
        return;
    const FoundMinibrot found = hunt.take();
    const FrameSize window = toolkitWindowSize();
    const PreciseView shown = byWidth(view.precise(), window);
    // Where the nucleus lies in the window now, in pixels from its centre;
    // the window's height spans height / width widths.
    const double dx = widthsBetween(found.nucleus.re, shown.centerX, shown) * window.width;
    const double dy = widthsBetween(found.nucleus.im, shown.centerY, shown) * window.width;
    const bool centred = std::fabs(dx) < 1.0 && std::fabs(dy) < 1.0;
    PreciseView target = shown;
    target.centerX = found.nucleus.re;
    target.centerY = found.nucleus.im;
    target.zoom = centred ? found.zoom : halfwayZoom(heightOf(shown, window), found.zoom);
    target.viewWidth.clear();
    jumpTo(target, window.width / 2 + dx, window.height / 2 + dy,
           minibrotIterations(found.period, 0));
    say("minibrot of period " + std::to_string(found.period) + ", size " +
            minibrotSizeText(found.size, 2) +
            (centred ? "" : ": halfway there, where its Julia set shows; n again goes on"),
        newsSeconds);
}

void FractalViewer::say(const std::string& text, double seconds) {
    message = text;
    // A key pressed at rest comes long after the last frame ticked the
    // clock: timed from that frame, its message would be over before it
    // was drawn.
    const double now = secondsBetween(frameClockStamps.clockStartMs, millisecondCount());
    messageUntil = seconds > 0 ? now + seconds : 0.0;
}
