// A zoom video's frames composed on every core and handed to their sink in order.
#pragma once

#include "tool/Progress.h"
#include "tool/video/Dive.h"
#include "tool/video/FrameSinks.h"
#include "tool/video/KeyframeFolder.h"

#include <string>

// Composes every frame of the dive from the folder's keyframes on
// `threads` threads into the opened sink, while the sink's own thread
// writes those composed before; at most two keyframes and a few frames are
// held at a time. The frames' line on a terminal shows how many are
// through. False with a one-line `error` when a keyframe cannot be read or
// the sink fails.
bool composeFrames(const Dive& dive, const KeyframeFolder& folder, FrameSink& sink, int threads,
                   Progress& progress, std::string& error);
