// A deep view's reference orbits and tables, built before its rows, with their progress on a terminal.
#pragma once

#include "fractal/deep/DeepReference.h"
#include "tool/Progress.h"
#include "tool/RenderRequest.h"

#include <memory>
#include <string>

// What the deep engine is asked for: the request's view on its image's
// grid, with the iteration limit that the view's text records.
DeepRequest deepRequestFor(const RenderRequest& request);

// Builds the reference of a view below the switch. On failure `error` is
// one line; for a limit beyond the memory allowed it says how much it needs.
bool prepareDeepView(const RenderRequest& request, Progress& progress,
                     std::shared_ptr<const DeepReference>& reference, std::string& error);
