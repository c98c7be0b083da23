// The renderer's command line for a view, as the viewer records it: written by a function that app/ supplies.
#include "fractal/RenderCommand.h"

namespace {

RenderCommandWriter current = nullptr;

} // namespace

void useRenderCommandWriter(RenderCommandWriter writer) { current = writer; }

std::string renderCommandFor(const PreciseView& view, FrameSize image) {
    return current != nullptr ? current(view, image) : std::string();
}
