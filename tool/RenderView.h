// The plane mapping of a render and the text that records how to repeat it.
#pragma once

#include "fractal/Evaluator.h"
#include "tool/RenderRequest.h"

#include <string>

// The request's own limit, or the viewer's rule for its view width.
int resolvedIterations(const RenderRequest& request);

// Pixel column c and row r stand for (originX + c * stepX, originY + r *
// stepY), exactly as the viewer's texels do; with a 1024-pixel side the step
// equals the viewer's.
EvalParams renderParams(const RenderRequest& request);

// The command line that renders the same image again (without --output).
std::string viewCommand(const RenderRequest& request);
