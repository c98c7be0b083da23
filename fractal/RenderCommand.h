// The renderer's command line for a view, as the viewer records it: written by a function that app/ supplies.
#pragma once

#include "fractal/View.h"
#include "fractal/precise/PreciseView.h"

#include <string>

// The command line that renders `view` again at `image`'s size. The
// renderer's library writes it; app/, which links both, hands it to the
// viewer, so that the viewer itself links no part of the renderer.
using RenderCommandWriter = std::string (*)(const PreciseView& view, FrameSize image);

// Makes `writer` the one the viewer uses from now on.
void useRenderCommandWriter(RenderCommandWriter writer);

// The command for `view` at `image`'s size; empty until a writer is
// supplied, and a snapshot then records no command.
std::string renderCommandFor(const PreciseView& view, FrameSize image);
