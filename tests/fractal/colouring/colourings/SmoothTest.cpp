// The smooth colouring: the continuous count's gradient position, stretched by the logarithm or not.
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

#include <cmath>

namespace {

TEST(SmoothColouring, TheContinuousCountThroughTheGradient) {
    const Gradient gradient = fixtureGradient();
    ColourStyle style = fixtureStyle();
    const Colouring& smooth = colouringNamed("smooth");
    const TexelData texel = escapedTexel(99, 0.5f);
    const double mu = 99.5;

    style.stretch = Stretch::logarithmic;
    expectColour(colourOf(smooth, texel, contextFor(style, gradient, 1.0)),
                 gradient.at(std::log(mu) * 0.25 + 0.1), "log");
    style.stretch = Stretch::linear;
    expectColour(colourOf(smooth, texel, contextFor(style, gradient, 1.0)),
                 gradient.at(mu * 0.25 + 0.1), "linear");
    // An automatic density is the one the picture gave.
    style.density = 0.0;
    expectColour(colourOf(smooth, texel, contextFor(style, gradient, 0.01)),
                 gradient.at(mu * 0.01 + 0.1), "automatic density");
}

} // namespace
