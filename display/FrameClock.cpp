// The frame clock and the frame-rate measurement.
#include "display/FrameClock.h"

#include "display/MilliClock.h"
#include "fractal/FractalViewer.h"

FrameClockStamps frameClockStamps;

void startFrameClock(FrameClockStamps& stamps, FrameClockReadings r) {
    if (stamps.clockStarted)
        return;
    stamps.clockStarted = true;
    stamps.clockStartMs = millisecondCount();
    stamps.rateStartMs = millisecondCount();
    r.framesThisSecond = 0;
    r.framesPerSecond = 50.0f;
    r.clockSeconds = 0.0f;
}

double tickFrameClock(FrameClockStamps& stamps, FrameClockReadings r) {
    const uint32_t now = millisecondCount();
    double moved = 0.0;
    // Unsigned, so that even a gap of up to 49 days between frames is seen
    // as time gone forward.
    while (now - stamps.clockStartMs >= clockRebaseMs) {
        stamps.clockStartMs += clockRebaseMs;
        moved += clockRebaseSeconds;
    }
    r.clockSeconds = static_cast<float>(secondsBetween(stamps.clockStartMs, now));
    const double elapsed = secondsBetween(stamps.rateStartMs, now);
    if (elapsed < 1.0) {
        ++r.framesThisSecond;
        return moved;
    }
    r.framesPerSecond = static_cast<float>(r.framesThisSecond / elapsed);
    r.framesThisSecond = 0;
    stamps.rateStartMs = now;
    return moved;
}

void FractalViewer::startClock() {
    startFrameClock(frameClockStamps, {clockSeconds, framesPerSecond, framesThisSecond});
}

void FractalViewer::tickClock() {
    const double moved =
        tickFrameClock(frameClockStamps, {clockSeconds, framesPerSecond, framesThisSecond});
    // Keep the running render and transition timed from the same origin.
    renderStart -= moved;
    transitionStart -= moved;
}
