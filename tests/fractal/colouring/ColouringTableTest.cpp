// The table of colourings: its order, and for every colouring of the stage's own that it reads what it declares, no more, and leaves the inside alone.
#include "fractal/colouring/Colourings.h"
#include "tests/fractal/colouring/colourings/ColouringFixture.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ColouringTable, ThePaletteModesByNumberThenTheStagesOwn) {
    const std::vector<Colouring>& table = colourings();
    ASSERT_GT(table.size(), 8u);
    std::set<std::string> names;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Colouring& c = table[k];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second) << "named twice";
        // A command-line and location-file value: one word.
        EXPECT_NE(std::string(c.name), "");
        EXPECT_EQ(std::string(c.name).find_first_of(" =,#'\""), std::string::npos);
        EXPECT_NE(std::string(c.summary), "");
        EXPECT_EQ(findColouring(c.name), &c);
        if (k < 8) {
            EXPECT_EQ(c.paletteMode, static_cast<int>(k));
            EXPECT_EQ(c.colour, nullptr);
            EXPECT_EQ(c.needs, 0u);
        } else {
            EXPECT_EQ(c.paletteMode, -1);
            EXPECT_NE(c.colour, nullptr);
            EXPECT_NE(c.needs, 0u);
        }
    }
    const std::vector<const Colouring*> staged = stagedColourings();
    ASSERT_EQ(staged.size(), table.size() - 8);
    for (std::size_t k = 0; k < staged.size(); ++k)
        EXPECT_EQ(staged[k], &table[k + 8]);
    EXPECT_EQ(findColouring("sparkle"), nullptr);
    EXPECT_EQ(findColouring(""), nullptr);
}

// Texels of every kind a picture has: the far field, filaments, the
// boundary, estimates without a direction, huge and infinite ones.
std::vector<TexelData> varied() {
    std::vector<TexelData> texels;
    const float inf = std::numeric_limits<float>::infinity();
    const float estimates[][2] = {{3.0f, 1.0f}, {-0.4f, 0.2f},  {0.05f, -0.05f},
                                  {0.0f, 0.0f}, {0.0f, -0.7f},  {1e30f, 1e30f},
                                  {inf, 0.0f},  {-0.6f, -0.6f}, {1.2f, -0.9f}};
    constexpr std::uint32_t kinds = sizeof estimates / sizeof estimates[0];
    for (std::uint32_t k = 0; k < 64; ++k) {
        const float* e = estimates[k % kinds];
        texels.push_back(escapedTexel(k * k * 37 + k, static_cast<float>(k % 10) / 10.0f, e[0],
                                      e[1], static_cast<float>((k * 7) % 16) / 16.0f));
    }
    return texels;
}

std::vector<LinearColour> coloured(const Colouring& colouring, const std::vector<TexelData>& texels,
                                   const ColourContext& context) {
    std::vector<LinearColour> colours(texels.size());
    colouring.colour(texels.data(), static_cast<int>(texels.size()), context, colours.data());
    return colours;
}

bool same(const std::vector<LinearColour>& a, const std::vector<LinearColour>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

// The texels with the fields of `need` as an engine leaves what is not
// asked for: 0.
std::vector<TexelData> without(std::vector<TexelData> texels, Needs need) {
    for (TexelData& t : texels) {
        if (need & needsContinuous)
            t.fraction = 0.0f;
        if (need & needsDerivative)
            t.deX = t.deY = 0.0f;
        if (need & needsPhase)
            t.phase = 0.0f;
    }
    return texels;
}

// The engines deliver only what a colouring declares, and the viewer
// recolours kept data only for a colouring whose needs it covers: a
// colouring that read more would go wrong unseen, one that declared more
// would cost evaluations for nothing.
TEST(ColouringTable, EachReadsWhatItDeclaresAndNothingElse) {
    const Gradient gradient = fixtureGradient();
    const ColourContext context = contextFor(fixtureStyle(), gradient, 1.0);
    const std::vector<TexelData> texels = varied();
    for (const Colouring* c : stagedColourings()) {
        SCOPED_TRACE(c->name);
        const std::vector<LinearColour> full = coloured(*c, texels, context);
        const Needs undeclared = ~c->needs & (needsContinuous | needsDerivative | needsPhase);
        EXPECT_TRUE(same(full, coloured(*c, without(texels, undeclared), context)))
            << "it reads a field it does not declare";
        for (Needs need : {needsContinuous, needsDerivative, needsPhase}) {
            if (c->needs & need) {
                EXPECT_FALSE(same(full, coloured(*c, without(texels, need), context)))
                    << "it declares need " << need << " but does not read it";
            }
        }
    }
}

bool inUnitCube(const LinearColour& c) {
    for (float channel : {c.red, c.green, c.blue})
        if (!(channel >= 0.0f && channel <= 1.0f))
            return false;
    return true;
}

TEST(ColouringTable, TheInsideIsTheInteriorAndTheOutsideADisplayableColour) {
    const Gradient gradient = fixtureGradient();
    const ColourContext context = contextFor(fixtureStyle(), gradient, 1.0);
    std::vector<TexelData> texels = varied();
    for (std::size_t i = 0; i < texels.size(); i += 3)
        texels[i].count = insideCount;
    for (const Colouring* c : stagedColourings()) {
        SCOPED_TRACE(c->name);
        const std::vector<LinearColour> colours = coloured(*c, texels, context);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            EXPECT_TRUE(inUnitCube(colours[i])) << "texel " << i;
            if (texels[i].inside())
                expectColour(colours[i], context.interior, "inside, texel " + std::to_string(i));
        }
    }
}

// colourAsBytes colours in blocks: every texel once, in order, with the
// bytes of its own colour, across the blocks' edges.
TEST(ColourAsBytes, EveryTexelOnceInOrderAcrossBlocks) {
    const Gradient gradient = fixtureGradient();
    const ColourContext context = contextFor(fixtureStyle(), gradient, 1.0);
    std::vector<TexelData> texels;
    for (std::uint32_t k = 0; k < 600; ++k)
        texels.push_back(escapedTexel(10 + k, 0.5f));
    const Colouring& smooth = colouringNamed("smooth");
    std::size_t next = 0;
    colourAsBytes(smooth, context, texels.data(), texels.size(),
                  [&](std::size_t i, unsigned char r, unsigned char g, unsigned char b) {
                      ASSERT_EQ(i, next++);
                      const LinearColour c = colourOf(smooth, texels[i], context);
                      EXPECT_EQ(r, srgbByte(c.red)) << i;
                      EXPECT_EQ(g, srgbByte(c.green)) << i;
                      EXPECT_EQ(b, srgbByte(c.blue)) << i;
                  });
    EXPECT_EQ(next, texels.size());
}

} // namespace
