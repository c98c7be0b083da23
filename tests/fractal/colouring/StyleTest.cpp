// The colour style as text, and the automatic density chosen from a picture's counts.
#include "fractal/AutoDensity.h"
#include "fractal/colouring/StyleText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// styleText gives key and value pairs, and applyStyleField puts them one by one into a default
// style. A changed field that styleText left out would keep its default in read and fail the final
// comparison.
TEST(StyleText, EveryFieldReadsBackToTheSameStyle) {
    ColourStyle style;
    style.colouring = "relief";
    // The space and the apostrophe have to come back unchanged, whatever the text form does with
    // them.
    style.gradient = "/some where/it's.ggr";
    style.stretch = Stretch::linear;
    style.density = 0.1 + 0.2; // not the shortest decimal of anything simpler
    // No short decimal gives this double back, and the styles are compared for equality, so the
    // text has to carry enough digits to restore every bit.
    style.offset = -1.0 / 3.0;
    style.lightAngle = 200.5;
    style.lightElevation = 12.25;
    style.interior[0] = 0x0a;
    style.interior[1] = 0xb0;
    style.interior[2] = 0xff;
    ColourStyle read;
    for (const auto& [key, value] : styleText(style)) {
        std::string error;
        ASSERT_TRUE(applyStyleField(key, value, read, error))
            << key << " = " << value << ": " << error;
    }
    EXPECT_EQ(read, style);
    // Only what differs from the default is written, so the pairs mean the same style only when
    // applied to a default one.
    EXPECT_TRUE(styleText(ColourStyle()).empty());
}

TEST(StyleText, BadValuesAreRefusedAndChangeNothing) {
    // Some of these fail as text and others by range: 1e999 overflows a double, while both light
    // pairs read as two numbers and have to be refused for their values.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"colouring", "sparkle"}, {"stretch", "LOG"},      {"density", "0"},
        {"density", "nan"},       {"density", "1e999"},    {"offset", "1/2"},
        {"light", "45"},          {"light", "45,0"},       {"light", "45,90.5"},
        {"interior", "#12345"},   {"interior", "#12345g"}, {"gradient", ""},
        {"shininess", "1"},
    };
    for (const auto& [key, value] : bad) {
        ColourStyle style;
        std::string error;
        EXPECT_FALSE(applyStyleField(key, value, style, error)) << key << " = " << value;
        EXPECT_FALSE(error.empty());
        // The whole style is compared, so a value stored in part before the refusal would show.
        EXPECT_EQ(style, ColourStyle()) << key << " = " << value;
    }
}

// Pairs of texels as the lattice gives them: the point, then its neighbour.
std::vector<TexelData> pairs(const std::vector<std::pair<double, double>>& counts) {
    std::vector<TexelData> lattice;
    for (const auto& [a, b] : counts)
        for (double mu : {a, b}) {
            TexelData t;
            // The cast truncates, which matches the floor below only for counts that aren't
            // negative: 150.25 becomes count 150 and fraction 0.25.
            t.count = static_cast<std::uint32_t>(mu);
            t.fraction = static_cast<float>(mu - std::floor(mu));
            lattice.push_back(t);
        }
    return lattice;
}

// Both texels of a pair are equal here, so no jump can lower the density and the spread of ln mu
// alone decides it.
TEST(AutoDensity, SpreadsTheCentralCountsOverItsCyclesWhereNeighboursAgree) {
    std::vector<std::pair<double, double>> counts;
    for (int i = 0; i < 1000; ++i) {
        const double mu = 100.0 * std::exp(i / 999.0); // ln mu from ln 100 to ln 100 + 1
        counts.push_back({mu, mu});
    }
    const double central = 0.9; // the 5th to the 95th percentile of ln mu
    EXPECT_NEAR(automaticDensity(Stretch::logarithmic, pairs(counts)), automaticCycles / central,
                0.01 * automaticCycles / central);
}

TEST(AutoDensity, LowersTheDensityUntilNeighboursRarelyJump) {
    std::vector<std::pair<double, double>> counts;
    for (int i = 0; i < 1000; ++i) {
        const double mu = 100.0 + i;
        // One pair in ten differs by 20 iterations: at the central density
        // (1.5 cycles over 900 iterations) that is a jump of 0.033 cycles...
        counts.push_back({mu, i % 10 == 0 ? mu + 20.0 : mu});
    }
    // Counts run from 100 to about 1100, so their middle nine tenths span close to 900; the 1%
    // tolerance below covers where exactly the percentiles fall.
    const double central = automaticCycles / 898.0;
    const double calm = automaticDensity(Stretch::linear, pairs(counts));
    EXPECT_NEAR(calm, central, 0.01 * central);
    // ... and at 200 iterations, 0.33 cycles: too many pairs jump.
    for (std::size_t i = 0; i < counts.size(); i += 10)
        counts[i].second = counts[i].first + 200.0;
    const double lowered = automaticDensity(Stretch::linear, pairs(counts));
    EXPECT_LT(lowered, central * 0.8);
    EXPECT_LE(200.0 * lowered, jumpCycles);
    // The lower bound keeps the density from dropping much further than the jumps require.
    EXPECT_GT(200.0 * lowered, jumpCycles * 0.8);
}

TEST(AutoDensity, PicturesWithoutARangeGetOneCyclePerUnit) {
    EXPECT_EQ(automaticDensity(Stretch::logarithmic, {}), 1.0);
    EXPECT_EQ(automaticDensity(Stretch::logarithmic, std::vector<TexelData>(10)),
              1.0); // all inside
    // These texels have counts, but all the same: a range of zero width, over which no cycles can
    // be spread.
    EXPECT_EQ(automaticDensity(Stretch::linear, pairs({{50.5, 50.5}, {50.5, 50.5}})), 1.0);
}

TEST(AutoDensity, TheLatticeIsPairsOfNeighboursInsideTheGrid) {
    // The grids expect 40 x 40, 40 x 37 and 1 x 1 runs; the last has no neighbour to pair with.
    for (const GridSize grid : {GridSize{1024, 1024}, GridSize{100, 37}, GridSize{1, 1}}) {
        const std::vector<TexelRun> runs = densityLattice(grid);
        EXPECT_EQ(runs.size(),
                  static_cast<std::size_t>(std::min(grid.columns, 40) * std::min(grid.rows, 40)));
        for (const TexelRun& run : runs) {
            EXPECT_GE(run.column, 0);
            // A pair in the 100-column grid can start at column 98 at the latest.
            EXPECT_LE(run.column + run.count, grid.columns);
            EXPECT_LT(run.row, grid.rows);
            EXPECT_EQ(run.count, grid.columns < 2 ? 1 : 2);
        }
    }
}

} // namespace
