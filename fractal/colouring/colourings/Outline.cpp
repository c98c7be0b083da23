// The outline colouring: the boundary alone, dark on white, by the distance estimate.
#include "fractal/colouring/colourings/ColourFunctions.h"

namespace {

void outline(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        const float shade = boundaryShade(distanceInTexels(t));
        return LinearColour{shade, shade, shade};
    });
}

} // namespace

extern const Colouring outlineColouring = {"outline", "the boundary alone", needsDerivative,
                                           outline, -1};
