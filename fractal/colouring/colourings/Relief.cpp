// The relief colouring: the smooth gradient lit from the style's light as if the potential were a surface.
#include "fractal/colouring/colourings/ColourFunctions.h"

namespace {

void relief(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out,
               [&](const TexelData& t) { return scaled(smoothColour(t, c), reliefShade(t, c)); });
}

} // namespace

extern const Colouring reliefColouring = {"relief", "lit as a relief",
                                          needsContinuous | needsDerivative, relief, -1};
