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

void tickFrameClock(FrameClockStamps& stamps, FrameClockReadings r) {
    const uint32_t now = millisecondCount();
    r.clockSeconds = static_cast<float>(secondsBetween(stamps.clockStartMs, now));
    const double elapsed = secondsBetween(stamps.rateStartMs, now);
    if (elapsed < 1.0) {
        ++r.framesThisSecond;
        return;
    }
    r.framesPerSecond = static_cast<float>(r.framesThisSecond / elapsed);
    r.framesThisSecond = 0;
    stamps.rateStartMs = now;
}

void FractalViewer::startClock() {
    startFrameClock(frameClockStamps, {clockSeconds, framesPerSecond, framesThisSecond});
}

void FractalViewer::tickClock() {
    tickFrameClock(frameClockStamps, {clockSeconds, framesPerSecond, framesThisSecond});
}
