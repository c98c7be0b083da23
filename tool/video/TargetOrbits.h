// The target's reference orbits, computed once and lent to every deep keyframe of a zoom video.
#pragma once

#include "tool/Progress.h"
#include "tool/RenderRequest.h"
#include "tool/RenderToFiles.h"

#include <string>

// Perturbation needs only a reference near the view, and every keyframe is
// centred on the target: the target's orbits, at its limit and precision,
// serve them all.
class TargetOrbits {
public:
    // `target`: the request for keyframe 0, the target on the keyframe grid.
    explicit TargetOrbits(RenderRequest target);

    // The orbits, computed on the first call with its progress shown;
    // false with a one-line `error` when they cannot be.
    bool get(Progress& progress, SharedOrbits& out, std::string& error);
    // How long computing them took; 0 before.
    double seconds() const { return spent; }

private:
    RenderRequest target;
    SharedOrbits orbits;
    double spent = 0.0;
};
