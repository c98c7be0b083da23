// The viewer's frame clock: started with the viewer, ticked by each frame.
#include "fractal/FractalViewer.h"

void FractalViewer::startClock() { startFrameClock(frameClockStamps, stats); }

void FractalViewer::tickClock() {
    // A running transition is timed from the clock's origin too.
    const double moved = tickFrameClock(frameClockStamps, stats);
    transition.transitionStart -= moved;
    cycleStartSeconds -= moved;
    if (messageUntil > 0)
        messageUntil -= moved;
}
