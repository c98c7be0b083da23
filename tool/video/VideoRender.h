// A zoom video from request to file: keyframes rendered or reused, frames composed, encoded.
#pragma once

#include "tool/RenderRequest.h"

// Makes the video, the PNG frames or the keyframes alone that the
// request's video settings ask for, reporting progress and failures on
// standard error. Returns the process exit status: 0, 1 when anything
// failed (then no video and no partial frame file is left behind; the
// keyframes finished stay for the next run), 2 for a dive that cannot be
// (a target not deeper than the start view, a keyframe range outside it).
int renderVideo(const RenderRequest &request);
