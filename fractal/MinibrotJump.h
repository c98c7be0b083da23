// What `n` asks and where it goes, without a window: the search's query for the view shown, and the jump to a find.
#pragma once

#include "fractal/SteeredView.h"
#include "fractal/precise/MinibrotSearch.h"

// How long the search for `n` may take: past it, it gives up, or a find it
// made by then is refined, so that a person never waits 2 s.
constexpr double minibrotSearchSeconds = 1.5;

// The search for the minibrot nearest the centre of `view` as a frame of
// `frame` shows it: its part of the plane, the precision of its centre,
// the periods its limit makes worth trying, and minibrotSearchSeconds.
MinibrotQuery minibrotQueryFor(const SteeredView& view, FrameSize frame);

// Where a find takes the view.
struct MinibrotJump {
    PreciseView target; // by its zoom
    // Where the nucleus lies in the frame now, in pixels from its top-left
    // corner: the point the transition dives toward.
    double atX = 0.0, atY = 0.0;
    // The view was centred on the find already: the jump goes the whole way
    // to it, where otherwise it goes halfway in depth.
    bool centred = false;
    long long leastLimit = 0; // that shows the minibrot's cardioid and bulbs
};

MinibrotJump minibrotJump(const SteeredView& view, FrameSize frame, const FoundMinibrot& found);
