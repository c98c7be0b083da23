// The frame clock: one time base in seconds, advanced once per drawn frame.
#pragma once

#include <cstdint>

// Process-wide stamps, shared by every viewer: a second viewer's clock
// start changes nothing.
struct FrameClockStamps {
    bool clockStarted = false;
    uint32_t clockStartMs = 0;
    uint32_t rateStartMs = 0; // start of the current frame-rate window
};
extern FrameClockStamps frameClockStamps;

// A viewer's timings: the clock's readings, which the clock maintains, and
// the render times taken from them.
struct FrameStats {
    float clockSeconds = 0.0f;    // at the last frame
    float framesPerSecond = 0.0f; // of the last closed one-second window
    int framesThisSecond = 0;
    double renderStart = 0.0;   // clock time at which the current render began
    double renderSeconds = 0.0; // how long the last completed render took
};

// Starts the clock once per process; later calls change nothing.
void startFrameClock(FrameClockStamps& stamps, FrameStats& stats);

// The clock's origin moves forward by this much whenever the clock reaches
// it, so that clockSeconds stays small: a float keeps sub-millisecond
// resolution below an hour, and the 32-bit millisecond counter's signed
// differences never overflow however long the program runs.
constexpr uint32_t clockRebaseMs = 3600 * 1000;
constexpr double clockRebaseSeconds = 3600.0;

// Advances the clock to the millisecond counter's reading. A frame-rate window
// closes on the first frame 1000 ms or more after it began; that frame is
// counted in neither window. Returns the seconds by which the origin moved
// (0 on almost every frame); renderStart moves back by as much, and so must
// any other time taken from clockSeconds earlier.
double tickFrameClock(FrameClockStamps& stamps, FrameStats& stats);
