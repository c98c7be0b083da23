// The distance colouring: the smooth colour, darkened over the last texel before the boundary.
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

#include <cmath>
#include <limits>

namespace {

// The estimate's length in texels and the share of the smooth colour
// left: full from a texel away, none within an eighth, the logarithm's
// ramp between (a half texel is two of its three octaves up).
const struct {
    float deX, deY;
    float shade;
} estimates[] = {
    {5.0f, 0.0f, 1.0f},         {1.5f, 0.0f, 1.0f},
    {0.0f, -1.0f, 1.0f},        {0.5f, 0.0f, 2.0f / 3.0f},
    {0.0f, 0.25f, 1.0f / 3.0f}, {0.125f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},         {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
};

TEST(DistanceColouring, TheSmoothColourDarkenedNearTheBoundary) {
    const Gradient gradient = fixtureGradient();
    const ColourContext context = contextFor(fixtureStyle(), gradient, 1.0);
    const Colouring& distance = colouringNamed("distance");
    const Colouring& smooth = colouringNamed("smooth");
    for (const auto& e : estimates) {
        const TexelData texel = escapedTexel(500, 0.25f, e.deX, e.deY);
        expectColour(colourOf(distance, texel, context),
                     times(colourOf(smooth, texel, context), e.shade),
                     "estimate (" + std::to_string(e.deX) + ", " + std::to_string(e.deY) + ")");
    }
}

} // namespace
