// Gradients through stops (OKLab, cyclic, hard edges) and sampled ones, and reading them at any position.
#include "fractal/colouring/Gradient.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr SrgbColour black{0.0f, 0.0f, 0.0f}, white{1.0f, 1.0f, 1.0f};
constexpr SrgbColour red{1.0f, 0.0f, 0.0f}, blue{0.0f, 0.0f, 1.0f};

// The table entry at k / tableSize, which at() returns exactly.
double entry(int k) { return static_cast<double>(k) / Gradient::tableSize; }

void expectColour(const LinearColour& actual, const LinearColour& expected, float tolerance,
                  const std::string& where) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
}

void expectSame(const LinearColour& a, const LinearColour& b, const std::string& where) {
    EXPECT_EQ(a.red, b.red) << where;
    EXPECT_EQ(a.green, b.green) << where;
    EXPECT_EQ(a.blue, b.blue) << where;
}

TEST(GradientThroughStops, PassesThroughEachStop) {
    const Gradient g = Gradient::throughStops(
        "three", {{0.0, red}, {0.25, SrgbColour{0.2f, 0.6f, 0.4f}}, {0.75, blue}});
    EXPECT_EQ(g.name(), "three");
    ASSERT_EQ(g.colours().size(), static_cast<std::size_t>(Gradient::tableSize));
    expectColour(g.at(0.0), {1.0f, 0.0f, 0.0f}, 1e-5f, "red");
    expectColour(g.at(0.25), toLinear({0.2f, 0.6f, 0.4f}), 1e-5f, "green");
    expectColour(g.at(0.75), {0.0f, 0.0f, 1.0f}, 1e-5f, "blue");
}

TEST(GradientThroughStops, InterpolatesInOkLabAndWrapsAround) {
    // Half way from black (L = 0) to white (L = 1) is L = 0.5, a grey of
    // luminance 0.5^3 = 0.125 in linear light (linear-light mixing would
    // give 0.5, sRGB-byte mixing 0.214). The gap from the last stop back to
    // the first is interpolated the same way, so 0.75 matches 0.25.
    const Gradient g = Gradient::throughStops("grey", {{0.0, black}, {0.5, white}});
    expectColour(g.at(0.25), {0.125f, 0.125f, 0.125f}, 1e-5f, "between the stops");
    expectColour(g.at(0.75), {0.125f, 0.125f, 0.125f}, 1e-5f, "across the wrap");
}

TEST(GradientThroughStops, GapBeforeTheFirstStopComesFromTheLast) {
    // Stops at 0.25 and 0.75: the gap from 0.75 runs through 1 to 1.25, so
    // position 0 is its middle, the same colour as 0.5.
    const Gradient g = Gradient::throughStops("wrap", {{0.75, blue}, {0.25, red}});
    expectColour(g.at(0.0), g.at(0.5), 1e-6f, "middles of both gaps");
    expectColour(g.at(0.25), {1.0f, 0.0f, 0.0f}, 1e-5f, "the stop after the wrap");
}

TEST(GradientThroughStops, EqualPositionsMakeAHardEdge) {
    // Given out of order: the stops are sorted by position, and of the two
    // at 0.5 the first given lies on the edge's left.
    const Gradient g = Gradient::throughStops("edge", {{0.5, red}, {0.0, white}, {0.5, blue}});
    const double justBefore = entry(Gradient::tableSize / 2 - 1);
    EXPECT_GT(g.at(justBefore).red, 0.95f);
    EXPECT_LT(g.at(justBefore).blue, 0.05f);
    expectColour(g.at(0.5), {0.0f, 0.0f, 1.0f}, 1e-5f, "at the edge");
    EXPECT_GT(g.at(entry(Gradient::tableSize - 1)).red, 0.95f) << "blue blends back to white";
}

TEST(GradientThroughStops, OneStopIsFlat) {
    const Gradient g = Gradient::throughStops("flat", {{0.3, SrgbColour{0.5f, 0.25f, 1.0f}}});
    const LinearColour expected = toLinear({0.5f, 0.25f, 1.0f});
    for (const LinearColour& c : g.colours())
        expectColour(c, expected, 1e-5f, "every entry");
}

TEST(GradientThroughStops, PositionsCountModuloOne) {
    const Gradient shifted = Gradient::throughStops("shifted", {{1.25, red}, {-0.25, blue}});
    const Gradient plain = Gradient::throughStops("plain", {{0.25, red}, {0.75, blue}});
    for (int k = 0; k < Gradient::tableSize; k += 97)
        expectSame(shifted.colours()[static_cast<std::size_t>(k)],
                   plain.colours()[static_cast<std::size_t>(k)], "entry " + std::to_string(k));
}

TEST(GradientThroughStops, NoStopsGiveAnEmptyGradientThatReadsBlack) {
    const Gradient g = Gradient::throughStops("none", {});
    EXPECT_TRUE(g.empty());
    expectSame(g.at(0.5), LinearColour{}, "empty");
    expectSame(Gradient().at(0.5), LinearColour{}, "default");
}

TEST(GradientSampled, SamplesEachEntryAtItsPositionAndHoldsTheColours) {
    std::vector<double> asked;
    const Gradient g = Gradient::sampled("ramp", [&asked](double x) {
        asked.push_back(x);
        if (x == 0.5)
            return SrgbColour{2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
        return SrgbColour{static_cast<float>(x), 0.0f, 1.0f};
    });
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(Gradient::tableSize));
    for (int k = 0; k < Gradient::tableSize; k += 511)
        EXPECT_EQ(asked[static_cast<std::size_t>(k)], entry(k));
    expectColour(g.at(0.25), {srgbToLinear(0.25f), 0.0f, 1.0f}, 1e-6f, "a plain entry");
    expectSame(g.at(0.5), {1.0f, 0.0f, 0.0f}, "held to [0, 1], NaN to 0");
}

class GradientAt : public ::testing::Test {
protected:
    // Every entry different, so that each lookup says which entry it read.
    Gradient ramp = Gradient::sampled("ramp", [](double x) {
        return SrgbColour{static_cast<float>(x), 0.0f, 0.0f};
    });
    LinearColour entryColour(int k) const { return ramp.colours()[static_cast<std::size_t>(k)]; }
};

TEST_F(GradientAt, TakesTheNearestEntryOfTheFractionalPart) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double position;
        int expected;
    } cases[] = {
        {entry(100) + 0.4 / Gradient::tableSize, 100},
        {entry(100) + 0.6 / Gradient::tableSize, 101},
        {3.5, Gradient::tableSize / 2},
        {-0.25, 3 * Gradient::tableSize / 4},
        {-3.75, Gradient::tableSize / 4},
        {1.0 - 0.2 / Gradient::tableSize, 0}, // the last half entry rounds on to the start
        {-1e-20, 0},
        {1e300, 0},
        {-1e300, 0},
        {nan, 0},
        {inf, 0},
        {-inf, 0},
    };
    for (const auto& c : cases)
        expectSame(ramp.at(c.position), entryColour(c.expected),
                   "position " + std::to_string(c.position));
}

// Between the entries for outputs finer than a byte: each entry where it
// stands, a straight line between neighbours, and the last entry running on
// to the first.
TEST_F(GradientAt, BetweenFollowsTheLineFromEntryToEntry) {
    const int last = Gradient::tableSize - 1;
    const LinearColour wrap{(entryColour(last).red + entryColour(0).red) / 2.0f, 0.0f, 0.0f};
    const LinearColour quarter{
        entryColour(100).red + (entryColour(101).red - entryColour(100).red) * 0.25f, 0.0f, 0.0f};
    const struct {
        double position;
        LinearColour expected;
        const char* what;
    } cases[] = {
        {entry(100), entryColour(100), "an entry"},
        {entry(100) + 0.25 / Gradient::tableSize, quarter, "a quarter of the way on"},
        {entry(last) + 0.5 / Gradient::tableSize, wrap, "halfway from the last to the first"},
        {2.0 + entry(100), entryColour(100), "the fractional part"},
        {std::numeric_limits<double>::quiet_NaN(), entryColour(0), "NaN"},
    };
    for (const auto& c : cases)
        expectColour(ramp.between(c.position), c.expected, 1e-6f, c.what);
}

} // namespace
