// A zoom video from request to file: keyframes rendered or reused, frames composed, encoded.
#pragma once

#include "tool/Progress.h"
#include "tool/RenderRequest.h"
#include "tool/RenderToFiles.h"
#include "tool/video/Dive.h"
#include "tool/video/KeyframeFolder.h"
#include "tool/video/TargetOrbits.h"

#include <functional>
#include <string>
#include <vector>

// The keyframes a run still has to render, dearest (the deepest) first.
struct KeyframeJob {
    const Dive& dive;
    const KeyframeFolder& folder;
    std::vector<int> missing;
    // Whether deep keyframes take the target's orbits rather than each
    // computing its own: decided once, for all of them.
    bool shareOrbits = false;
    int threads = 0;

    // Keyframe k's request, its output its file in the folder.
    RenderRequest request(int k) const;
    // The orbits `keyframe` takes from `target`, or null for its own.
    bool orbitsFor(const RenderRequest& keyframe, TargetOrbits& target, Progress& progress,
                   SharedOrbits& out, std::string& error) const;
};

// Renders a job's keyframes into its folder; false with a one-line `error`.
using KeyframeRenderer =
    std::function<bool(const KeyframeJob& job, Progress& progress, std::string& error)>;

// One after the other, in this process, showing which and the time left.
bool renderKeyframesInTurn(const KeyframeJob& job, Progress& progress, std::string& error);

// Where the request's keyframes are kept.
KeyframeFolder keyframeFolderFor(const VideoRequest& v);

// Where the dive's colouring has an automatic density, the target's,
// resolved once and fixed for every keyframe; false with a one-line `error`
// when the target cannot be prepared. Deterministic, so that every rank of
// a cluster fixes the same.
bool fixDiveDensity(Dive& dive, Progress& progress, std::string& error);

// Makes the video, the PNG frames or the keyframes alone that the
// request's video settings ask for, reporting progress and failures on
// standard error. Returns the process exit status: 0, 1 when anything
// failed (then no video and no partial frame file is left behind; the
// keyframes finished stay for the next run), 2 for a dive that cannot be
// (a target not deeper than the start view, a keyframe range outside it).
int renderVideo(const RenderRequest& request,
                const KeyframeRenderer& renderKeyframes = renderKeyframesInTurn);
