// The phase colouring: the final angle through the gradient, which draws field lines.
#include "fractal/colouring/colourings/ColourFunctions.h"

namespace {

void phase(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        return c.gradient->at(static_cast<double>(t.phase) + c.offset, c.interpolated);
    });
}

} // namespace

extern const Colouring phaseColouring = {"phase", "the final angle", needsPhase, phase, -1};
