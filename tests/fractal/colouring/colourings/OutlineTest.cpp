// The outline colouring: grey by the distance estimate alone, black on the boundary, white a texel away.
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

#include <limits>

namespace {

// The estimate in texels and the grey its length gives, 1 + log2(length) / 3 held to 0..1: half a
// texel gives 1 - 1/3 = 2/3, an eighth gives 0. Signs and axes vary because only the length
// counts; a zero estimate must come out black and an infinite one white.
const struct {
    float deX, deY;
    float grey;
} estimates[] = {
    {3.0f, 0.0f, 1.0f},         {0.0f, -1.5f, 1.0f},
    {0.0f, 1.0f, 1.0f},         {-0.5f, 0.0f, 2.0f / 3.0f},
    {0.0f, 0.25f, 1.0f / 3.0f}, {0.0f, 0.125f, 0.0f},
    {0.0f, 0.0f, 0.0f},         {std::numeric_limits<float>::infinity(), 0.0f, 1.0f},
};

TEST(OutlineColouring, GreyByTheEstimateWhateverTheGradientAndCount) {
    const Gradient gradient = fixtureGradient();
    // The only stop has no blue, so a grey tinted by this gradient would miss the three equal
    // channels expected below.
    const Gradient other = Gradient::throughStops("other", {{0.0, {0.5f, 0.5f, 0.0f}}});
    const Colouring& outline = colouringNamed("outline");
    for (const auto& e : estimates)
        for (const Gradient* g : {&gradient, &other})
            for (std::uint32_t count : {1u, 1000u}) {
                const TexelData texel = escapedTexel(count, 0.5f, e.deX, e.deY);
                expectColour(colourOf(outline, texel, contextFor(fixtureStyle(), *g, 1.0)),
                             {e.grey, e.grey, e.grey},
                             "estimate (" + std::to_string(e.deX) + ", " + std::to_string(e.deY) +
                                 ") in " + g->name());
            }
}

} // namespace
