// The relief colouring: the smooth colour lit by the estimate's direction against the style's light, over a floor.
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

namespace {

// With the light at 45 degrees' elevation, the shade is 0.2 + 0.8 (u . l +
// 1) / 2: full facing the light, the floor of 0.2 facing away, 0.6 across.
// Rows grow downward, so a light from above (90 degrees) faces texels
// whose estimate points up, deY < 0.
const struct {
    double lightAngle;
    float deX, deY;
    float shade;
} cases[] = {
    {0.0, 2.0f, 0.0f, 1.0f},
    {0.0, -2.0f, 0.0f, 0.2f},
    {0.0, 0.0f, 2.0f, 0.6f},
    {90.0, 0.0f, -3.0f, 1.0f},
    {90.0, 0.0f, 3.0f, 0.2f},
    {180.0, -0.5f, 0.0f, 1.0f},
    // No direction, no normal: the colour unlit.
    {0.0, 0.0f, 0.0f, 1.0f},
};

TEST(ReliefColouring, TheSmoothColourLitFromTheStylesLight) {
    const Gradient gradient = fixtureGradient();
    const Colouring& relief = colouringNamed("relief");
    const Colouring& smooth = colouringNamed("smooth");
    for (const auto& c : cases) {
        ColourStyle style = fixtureStyle();
        style.lightAngle = c.lightAngle;
        style.lightElevation = 45.0;
        const ColourContext context = contextFor(style, gradient, 1.0);
        const TexelData texel = escapedTexel(70, 0.75f, c.deX, c.deY);
        const LinearColour lit = colourOf(relief, texel, context);
        const LinearColour expected = times(colourOf(smooth, texel, context), c.shade);
        const std::string what = "light " + std::to_string(c.lightAngle) + ", estimate (" +
                                 std::to_string(c.deX) + ", " + std::to_string(c.deY) + ")";
        EXPECT_NEAR(lit.red, expected.red, 1e-6f) << what;
        EXPECT_NEAR(lit.green, expected.green, 1e-6f) << what;
        EXPECT_NEAR(lit.blue, expected.blue, 1e-6f) << what;
    }
}

// A light straight overhead lights every slope alike; a low one leaves the
// far sides at the floor.
TEST(ReliefColouring, TheElevationFlattensOrDeepensTheRelief) {
    const Gradient gradient = fixtureGradient();
    const Colouring& relief = colouringNamed("relief");
    const Colouring& smooth = colouringNamed("smooth");
    ColourStyle style = fixtureStyle();
    style.lightAngle = 0.0;
    const TexelData away = escapedTexel(70, 0.75f, -1.0f, 0.0f);
    style.lightElevation = 90.0;
    ColourContext context = contextFor(style, gradient, 1.0);
    const LinearColour plain = colourOf(smooth, away, context);
    const LinearColour overhead = colourOf(relief, away, context);
    EXPECT_NEAR(overhead.red, plain.red, 1e-6f);
    EXPECT_NEAR(overhead.green, plain.green, 1e-6f);
    EXPECT_NEAR(overhead.blue, plain.blue, 1e-6f);
    style.lightElevation = 10.0;
    context = contextFor(style, gradient, 1.0);
    expectColour(colourOf(relief, away, context), times(plain, 0.2f), "low light");
}

} // namespace
