// The phase colouring: the final angle, shifted by the offset, through the gradient, whatever the count and density.
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

namespace {

TEST(PhaseColouring, TheFinalAngleThroughTheGradient) {
    const Gradient gradient = fixtureGradient();
    const Colouring& phase = colouringNamed("phase");
    for (float turns : {0.0f, 0.25f, 0.6f, 0.95f})
        for (std::uint32_t count : {3u, 40000u})
            for (double density : {0.25, 3.0}) {
                ColourStyle style = fixtureStyle();
                style.density = density;
                const TexelData texel = escapedTexel(count, 0.5f, 1.0f, 1.0f, turns);
                expectColour(colourOf(phase, texel, contextFor(style, gradient, 1.0)),
                             gradient.at(static_cast<double>(turns) + 0.1),
                             "phase " + std::to_string(turns) + ", count " + std::to_string(count));
            }
}

} // namespace
