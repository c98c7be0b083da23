// The frame clock: one time base in seconds, advanced once per drawn frame.
#pragma once

#include <cstdint>

// Process-wide stamps, shared by every viewer.
struct FrameClockStamps {
    bool clockStarted = false;
    uint32_t clockStartMs = 0;
    uint32_t rateStartMs = 0; // start of the current frame-rate window
};
extern FrameClockStamps frameClockStamps;

// The per-viewer readings the clock maintains.
struct FrameClockReadings {
    float& clockSeconds;
    float& framesPerSecond;
    int& framesThisSecond;
};

// Starts the clock once per process; later calls change nothing.
void startFrameClock(FrameClockStamps& stamps, FrameClockReadings readings);

// Advances the clock to the millisecond counter's reading. A frame-rate window
// closes on the first frame 1000 ms or more after it began; that frame is
// counted in neither window.
void tickFrameClock(FrameClockStamps& stamps, FrameClockReadings readings);
