// The frame clock and the frame-rate measurement.
#include "display/FrameClock.h"

#include "display/MilliClock.h"

FrameClockStamps frameClockStamps;

void startFrameClock(FrameClockStamps& stamps, FrameStats& stats) {
    if (stamps.clockStarted)
        return;
    stamps.clockStarted = true;
    stamps.clockStartMs = millisecondCount();
    stamps.rateStartMs = millisecondCount();
    stats.framesThisSecond = 0;
    stats.framesPerSecond = 50.0f;
    stats.clockSeconds = 0.0f;
}

double tickFrameClock(FrameClockStamps& stamps, FrameStats& stats) {
    const uint32_t now = millisecondCount();
    double moved = 0.0;
    // Unsigned, so that even a gap of up to 49 days between frames is seen
    // as time gone forward.
    while (now - stamps.clockStartMs >= clockRebaseMs) {
        stamps.clockStartMs += clockRebaseMs;
        moved += clockRebaseSeconds;
    }
    stats.clockSeconds = static_cast<float>(secondsBetween(stamps.clockStartMs, now));
    stats.renderStart -= moved;
    const double elapsed = secondsBetween(stamps.rateStartMs, now);
    if (elapsed < 1.0) {
        ++stats.framesThisSecond;
        return moved;
    }
    stats.framesPerSecond = static_cast<float>(stats.framesThisSecond / elapsed);
    stats.framesThisSecond = 0;
    stamps.rateStartMs = now;
    return moved;
}
