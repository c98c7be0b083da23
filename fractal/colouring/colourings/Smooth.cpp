// The smooth colouring: the continuous count through the gradient.
#include "fractal/colouring/colourings/ColourFunctions.h"

namespace {

void smooth(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) { return smoothColour(t, c); });
}

} // namespace

extern const Colouring smoothColouring = {"smooth", "the continuous count through a gradient",
                                          needsContinuous, smooth, -1};
