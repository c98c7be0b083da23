// GIMP gradients: every blend function and colouring against hand-computed values, and GIMP's own files.
#include "fractal/colouring/GimpGradient.h"
#include "fractal/colouring/GradientFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

// Defined beside the reader of .ggr files.
extern const GradientFormat gimpGradientFormat;

namespace {

// One segment per blend function, then one per HSV direction. Segments 1,
// 2 and 6 have their middle off centre; the last carries the two colour
// types (foreground, background) and an alpha of 0.3, both to be ignored.
const char* const handFixture = R"(GIMP Gradient
Name: Hand fixture
8
0.000000 0.100000 0.400000 0 0 0 1 1 0.5 0.2 1 0 0
0.400000 0.425000 0.500000 0 0 0 1 1 0.5 0 1 1 0
0.500000 0.550000 0.600000 0 0 1 1 1 0 0 1 2 0
0.600000 0.650000 0.700000 0 0 0 1 0 1 0 1 3 0
0.700000 0.750000 0.800000 0 0 0 1 0 0 1 1 4 0
0.800000 0.830000 0.900000 1 1 0 1 0 1 1 1 5 0
0.900000 0.925000 0.950000 1 0 0 1 0 0 0.5 1 0 1
0.950000 0.975000 1.000000 1 0 0 1 0 0 1 0.3 0 2 1 3
)";

// x' is the position relative to the segment, m its middle's; f the factor.
const struct {
    // Measured along the whole gradient, not within a segment. 0.05 falls in the first segment, 0
    // to 0.4 with its middle at 0.1, so x' = 0.05 / 0.4 = 0.125 and m = 0.1 / 0.4 = 0.25.
    double x;
    SrgbColour expected;
    // Printed when a channel is off, so a failing row shows how its expected colour was worked
    // out.
    const char* arithmetic;
} handValues[] = {
    {0.05,
     {0.25f, 0.125f, 0.05f},
     "linear, m = 0.25: x' = 0.125 <= m, f = 0.5 * 0.125 / 0.25 = 0.25"},
    {0.1, {0.5f, 0.25f, 0.1f}, "linear: at the middle f = 0.5"},
    {0.25, {0.75f, 0.375f, 0.15f}, "linear: x' = 0.625, f = 0.5 + 0.5 * 0.375 / 0.75 = 0.75"},
    {0.4, {1.0f, 0.5f, 0.2f}, "where segments meet the left one counts: its right colour"},
    {0.409, {0.3f, 0.15f, 0.0f}, "curved, m = 0.25: f = x'^(ln 0.5 / ln 0.25) = 0.09^0.5 = 0.3"},
    {0.464, {0.8f, 0.4f, 0.0f}, "curved: f = 0.64^0.5 = 0.8"},
    {0.525, {0.1464466f, 0.0f, 0.8535534f}, "sine: x' = 0.25, f = (sin(-pi/4) + 1) / 2"},
    {0.55, {0.5f, 0.0f, 0.5f}, "sine: f = (sin(0) + 1) / 2 = 0.5"},
    {0.62, {0.0f, 0.6f, 0.0f}, "sphere increasing: x' = 0.2, f = sqrt(1 - (0.2 - 1)^2) = 0.6"},
    {0.76, {0.0f, 0.0f, 0.2f}, "sphere decreasing: x' = 0.6, f = 1 - sqrt(1 - 0.6^2) = 0.2"},
    {0.82, {1.0f, 1.0f, 0.0f}, "step, m = 0.3: x' = 0.2 < m, the left colour"},
    {0.84, {0.0f, 1.0f, 1.0f}, "step: x' = 0.4 >= m, the right colour"},
    {0.925,
     {0.0f, 0.75f, 0.0f},
     "HSV counter-clockwise from red (h 0, v 1) to dark blue (h 2/3, v 0.5): f = 0.5, h = 1/3, v = "
     "0.75"},
    {0.9125,
     {0.875f, 0.875f, 0.0f},
     "HSV counter-clockwise: f = 0.25, h = 1/6 (yellow), v = 0.875"},
    {0.975,
     {1.0f, 0.0f, 1.0f},
     "HSV clockwise from red (h 0) to blue (h 2/3): h = 0 - (1 - 2/3) * 0.5 = -1/6, so 5/6"},
    {0.9625, {1.0f, 0.0f, 0.5f}, "HSV clockwise: h = -1/12, so 11/12: sector 5 half way, blue 0.5"},
    {1.0, {0.0f, 0.0f, 1.0f}, "HSV clockwise at its end: h = -1/3, so 2/3"},
    {-1.0, {0.0f, 0.0f, 0.0f}, "held to 0"},
    {2.0, {0.0f, 0.0f, 1.0f}, "held to 1"},
};

// Compares sRGB values as colourAt returns them, not linear light. The absolute tolerance of 1e-6
// leaves room for float rounding and for expectations cut to seven decimals, such as 0.1464466 for
// (1 - sqrt(0.5)) / 2.
void expectColour(const SrgbColour& actual, const SrgbColour& expected, const std::string& where) {
    EXPECT_NEAR(actual.red, expected.red, 1e-6f) << where;
    EXPECT_NEAR(actual.green, expected.green, 1e-6f) << where;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-6f) << where;
}

TEST(GimpGradient, HandComputedColours) {
    GimpGradient gradient;
    std::string error;
    // An assertion, because the rows below mean nothing without the parsed segments.
    ASSERT_TRUE(parseGimpGradient(handFixture, gradient, error)) << error;
    ASSERT_EQ(gradient.segments.size(), 8u);
    for (const auto& v : handValues)
        expectColour(gradient.colourAt(v.x), v.expected,
                     "x = " + std::to_string(v.x) + ": " + v.arithmetic);
}

TEST(GimpGradient, TheGradientIsSampledFromTheSegments) {
    Gradient gradient;
    std::string error;
    // Takes the route through the format, which fills the sampled table, where the test above asks
    // the segments directly.
    ASSERT_TRUE(parseGradient(handFixture, gimpGradientFormat, "hand", gradient, error)) << error;
    // The name passed in wins over the fixture's own Name line, "Hand fixture".
    EXPECT_EQ(gradient.name(), "hand");
    // 0.25 is entry 1024 exactly: (0.75, 0.375, 0.15) as above, in linear light.
    const LinearColour c = gradient.at(0.25);
    // at() answers in linear light, so the sRGB values worked out by hand are converted before
    // comparing.
    EXPECT_NEAR(c.red, srgbToLinear(0.75f), 1e-6f);
    EXPECT_NEAR(c.green, srgbToLinear(0.375f), 1e-6f);
    EXPECT_NEAR(c.blue, srgbToLinear(0.15f), 1e-6f);
}

TEST(GimpGradient, RoundingGapsBetweenSegmentsAreAccepted) {
    // Both faults are 5e-7 wide: the second segment starts that much after 0.5 and ends that much
    // before 1. The refusal table for gradient files has a gap of 2e-6, which must fail, so the
    // tolerance has to lie between the two. The Name line is left out here and must not be
    // required.
    const std::string text = "GIMP Gradient\n2\n"
                             "0 0.25 0.5 0 0 0 1 1 1 1 1 0 0\n"
                             "0.5000005 0.75 0.9999995 1 1 1 1 0 0 0 1 0 0\n";
    GimpGradient gradient;
    std::string error;
    EXPECT_TRUE(parseGimpGradient(text, gradient, error)) << error;
    // White ends the left segment and begins the right one, so the answer is the same whichever of
    // them serves a position that neither covers.
    expectColour(gradient.colourAt(0.5000002), {1.0f, 1.0f, 1.0f}, "inside the gap");
}

// Reads in binary, so line ends reach the parser as they are on disk. A file that cannot be opened
// gives an empty string, which the parser then refuses.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::filesystem::path gimpGradients = "/usr/share/gimp/2.0/gradients";

TEST(GimpGradientFiles, EveryFileOfGimpParses) {
    if (!std::filesystem::is_directory(gimpGradients))
        GTEST_SKIP() << gimpGradients << " is absent (Debian's gimp-data has it)";
    int files = 0;
    // With the obsolete ones GIMP keeps in a folder of their own.
    for (const auto& item : std::filesystem::recursive_directory_iterator(gimpGradients)) {
        // The comparison is case-sensitive, so a file ending in .GGR would be passed over, not
        // counted.
        if (item.path().extension() != ".ggr")
            continue;
        ++files;
        Gradient gradient;
        std::string error;
        // An expectation rather than an assertion, so one refused file does not hide the results
        // of the rest.
        EXPECT_TRUE(readGradientFile(item.path().string(), gradient, error)) << error;
        // The name comes from the file name without its extension, whatever the Name line inside
        // says.
        EXPECT_EQ(gradient.name(), item.path().stem().string());
    }
    // Without this, a folder that exists but holds no .ggr files would pass with nothing read.
    EXPECT_GT(files, 0);
    std::cout << files << " GIMP gradients read\n";
}

TEST(GimpGradientFiles, TheSpectraTurnThroughEveryHueEachItsWay) {
    if (!std::filesystem::is_directory(gimpGradients))
        GTEST_SKIP() << gimpGradients << " is absent (Debian's gimp-data has it)";
    // Both run from red to red: equal hues make a whole turn, up the hues
    // counter-clockwise and down them clockwise.
    const struct {
        const char* file;
        double x;
        // The middle of the turn is cyan both ways, so only the other rows tell the directions
        // apart: at 1/6 the hue is 60 degrees (yellow) going up and 300 degrees (magenta) going
        // down.
        SrgbColour expected;
    } cases[] = {
        {"Full_saturation_spectrum_CCW.ggr", 1.0 / 6.0, {1.0f, 1.0f, 0.0f}},
        {"Full_saturation_spectrum_CCW.ggr", 0.5, {0.0f, 1.0f, 1.0f}},
        {"Full_saturation_spectrum_CCW.ggr", 2.0 / 3.0, {0.0f, 0.0f, 1.0f}},
        {"Full_saturation_spectrum_CW.ggr", 1.0 / 6.0, {1.0f, 0.0f, 1.0f}},
        {"Full_saturation_spectrum_CW.ggr", 0.5, {0.0f, 1.0f, 1.0f}},
        {"Full_saturation_spectrum_CW.ggr", 2.0 / 3.0, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        // The segments are asked directly because 1/6 and 2/3 fall between table entries, and the
        // nearest entry would miss the colour by more than 1e-6.
        GimpGradient gradient;
        std::string error;
        ASSERT_TRUE(parseGimpGradient(contentsOf(gimpGradients / c.file), gradient, error))
            << c.file << ": " << error;
        // The inner parentheses build a std::string first; c.file + " at " alone would try to add
        // two pointers.
        expectColour(gradient.colourAt(c.x), c.expected, c.file + (" at " + std::to_string(c.x)));
    }
}

} // namespace
