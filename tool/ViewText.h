// The plane mapping of a render and the text that records how to repeat it.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/engine/Engine.h"
#include "fractal/precise/Location.h"
#include "tool/RenderRequest.h"

#include <string>

// Above the switch, the view laid out over the image itself: pixel column c
// and row r stand for (originX + c * stepX, originY + r * stepY) exactly as
// the viewer's texels do, and with a 1024-pixel side the steps equal the
// viewer's. Below it the deep evaluator places the pixels from its
// reference, and the parameters carry the colouring alone.
EvalParams renderParams(const RenderRequest& request);

// What the engines draw of the request: its parameters, every digit of its
// view, the image's grid, the limit, and the switch rule's verdict.
Picture pictureOf(const RenderRequest& request);

// The command line that renders the same image again (without --output),
// with the iteration limit in use: below the switch every number as the
// user gave it, above it the doubles drawn, in their shortest form.
std::string viewCommand(const RenderRequest& request);

// The view that a View text records, as viewCommand writes it, read back
// as a location: its centre, width or zoom, Julia constant, limit, mode,
// palette and colour style. The image's size and samples are the new
// render's own. False with a one-line `error` for text that is not such
// a command line.
bool parseViewText(const std::string& text, Location& location, std::string& error);
