// How often the window draws while its picture fills in from other threads.
#pragma once

#include <chrono>

// Under a software GL driver a frame of a large window costs tens of
// milliseconds on every core (45 ms at 1024 x 1024 under Xvfb on two
// cores): drawn at each idle call while the texels come in, frames would
// take a third of the machine from the evaluation. So while nothing
// animates, a frame comes at most once per period, the period being
// `periodOverCost` times what the recent frames cost the window's thread,
// between 1/60 s and half a second: 60 frames a second with a GPU, two
// under Mesa's software renderer at 1024 x 1024, and the frames about a
// seventeenth of the window thread's time or less. At 8 times the frames
// still cost the deep view's full render about a tenth of its time there
// (bench/ViewerBench.cpp measures it).
class FramePacing {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double periodOverCost = 16.0;
    static constexpr double shortestPeriod = 1.0 / 60;
    static constexpr double longestPeriod = 0.5;

    // An idle call begins. If the last one asked for a frame, the time since
    // it returned went to that frame (and the few events around it).
    void callBegins(Clock::time_point now);
    // The idle call returns, asking for a frame or not.
    void callEnds(bool frame, Clock::time_point now);
    // The window rests from here on, with no idle calls until something
    // happens: the time until the next one is the rest's, not a frame's.
    void rests() { framePending = false; }

    double period() const;
    // Seconds until the next frame is due; 0 or less when it is due.
    double secondsToNextFrame(Clock::time_point now) const;

private:
    bool framePending = false;
    Clock::time_point lastReturn{}, lastFrame{};
    double frameSeconds = 0.0; // smoothed over the last few frames
};
