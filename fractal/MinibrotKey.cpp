// The `n` key: a search for the nearest minibrot, and the jump once it is found.
#include "fractal/FractalViewer.h"

#include "display/MilliClock.h"
#include "fractal/MinibrotJump.h"
#include "fractal/WindowToolkit.h"

#include <cstdio>
#include <string>

namespace {

// How long the news of a search's end stays at the foot of the window.
constexpr double newsSeconds = 6.0;

// "no minibrot found in 2 s of searching"
std::string timedOutNews() {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%g", minibrotSearchSeconds);
    return std::string("no minibrot found in ") + seconds + " s of searching";
}

} // namespace

void FractalViewer::findMinibrot() {
    if (view.plain().juliaMode) {
        say("minibrots belong to the Mandelbrot set: j goes back to it", newsSeconds);
        return;
    }
    if (!hunt.start(minibrotQueryFor(view, toolkitWindowSize()))) {
        say("no thread to search with", newsSeconds);
        return;
    }
    say("", 0);
}

void FractalViewer::takeHunt() {
    const MinibrotHunt::State state = hunt.state();
    if (state == MinibrotHunt::State::none) {
        say(hunt.timedOut() ? timedOutNews() : "no minibrot within the view", newsSeconds);
        hunt.dismiss();
    }
    if (state != MinibrotHunt::State::found)
        return;
    const FoundMinibrot found = hunt.take();
    const MinibrotJump jump = minibrotJump(view, toolkitWindowSize(), found);
    jumpTo(jump.target, jump.atX, jump.atY, jump.leastLimit);
    say("minibrot of period " + std::to_string(found.period) + ", size " +
            minibrotSizeText(found.size, 2) +
            (jump.centred ? "" : ": halfway there, where its Julia set shows; n again goes on"),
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
