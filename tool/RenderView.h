// The plane mapping of a render and the text that records how to repeat it.
#pragma once

#include "fractal/Evaluator.h"
#include "tool/RenderRequest.h"

#include <string>

// The view laid out over the image itself: pixel column c and row r stand
// for (originX + c * stepX, originY + r * stepY) exactly as the viewer's
// texels do, and with a 1024-pixel side the steps equal the viewer's.
EvalParams renderParams(const RenderRequest& request);

// The command line that renders the same image again (without --output).
std::string viewCommand(const RenderRequest& request);
