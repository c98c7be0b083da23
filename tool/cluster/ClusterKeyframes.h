// A zoom video's keyframes across a cluster's ranks, each a piece handed to whichever rank asks.
#pragma once

#include "tool/Progress.h"
#include "tool/RenderRequest.h"
#include "tool/video/VideoRender.h"

#include <string>

// A keyframe is one piece: a rank renders it whole, with its machine's
// threads, and sends rank 0 its PNG, which rank 0 writes into the folder
// the moment it comes, as a single run would have: a run cut short leaves
// every keyframe finished so far for the next. They go out dearest first,
// so that the deepest are not left to the end. Rank 0 renders them too, on
// a thread of its own.
//
// Rank 0's side, the renderer renderVideo calls once its outputs are
// checked, after the other ranks have been told to go. A failure ends
// every rank: it does not return.
bool renderKeyframesAcrossRanks(const KeyframeJob& job, Progress& progress, std::string& error);

// The other ranks' side, for the same request: renders the keyframes it is
// handed until told to stop. Returns the exit status.
int runKeyframeWorker(const RenderRequest& request);
