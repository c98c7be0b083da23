// The distance colouring: the smooth gradient darkened on the boundary by the distance estimate.
#include "fractal/colouring/colourings/ColourFunctions.h"

namespace {

void distance(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        return scaled(smoothColour(t, c), boundaryShade(distanceInTexels(t)));
    });
}

} // namespace

extern const Colouring distanceColouring = {
    "distance", "the same, darkened on the boundary by the distance estimate",
    needsContinuous | needsDerivative, distance, -1};
