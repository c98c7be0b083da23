// An engine's preparation for a render (a deep view's reference orbits and tables), with its progress on a terminal.
#pragma once

#include "fractal/deep/DeepReference.h"
#include "fractal/engine/Engine.h"
#include "tool/Progress.h"
#include "tool/RenderRequest.h"

#include <string>

// Prepares `engine` for the request's picture and waits until it is ready.
// On failure `error` is one line; for a limit beyond the memory allowed it
// says how much it needs.
bool prepareEngine(Engine& engine, const RenderRequest& request, Progress& progress,
                   std::string& error);
