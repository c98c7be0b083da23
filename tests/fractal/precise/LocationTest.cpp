// Location files and exact decimal numbers: what is read, what is refused and why.
#include "fractal/precise/Location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(DecimalNumber, AcceptsPlainDecimalsOnly) {
    const struct {
        const char* text;
        bool decimal, positive;
    } cases[] = {
        {"1", true, true},          {"-0.5", true, false},     {"+.5", true, true},
        {"5.", true, true},         {"1.00E14", true, true},   {"2e-100000", true, true},
        {"0.000", true, false},     {"0e5", true, false},      {"-1e3", true, false},
        {"", false, false},         {".", false, false},       {"-", false, false},
        {"1e", false, false},       {"1e+", false, false},     {"1.2.3", false, false},
        {" 1", false, false},       {"1 ", false, false},      {"0x10", false, false},
        {"inf", false, false},      {"nan", false, false},     {"1e1234567890", false, false},
        {"--1", false, false},      {"1,5", false, false},     {"e5", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDecimalNumber(c.text), c.decimal) << "'" << c.text << "'";
        EXPECT_EQ(isPositiveDecimal(c.text), c.positive) << "'" << c.text << "'";
    }
}

TEST(Location, KeepsEveryDigitAndSkipsCommentsAndBlanks) {
    const std::string digits(3000, '7');
    const std::string text = "# a comment\n\nreal = -1." + digits +
                             "\r\n  imag=0.25  \nzoom = 5.00E113\niterations = 35494";
    Location l;
    std::string error;
    ASSERT_TRUE(parseLocation(text, l, error)) << error;
    EXPECT_EQ(l.real, "-1." + digits);
    EXPECT_EQ(l.imag, "0.25");
    EXPECT_EQ(l.zoom, "5.00E113");
    EXPECT_EQ(l.iterations, 35494);
}

TEST(Location, RefusesWhatItCannotUseWithTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"real = 1\nimag = 0\n", "missing 'zoom'"},
        {"imag = 0\nzoom = 1\n", "missing 'real'"},
        {"real = 1\nimag = 0\nzoom = 0\n", "line 3: the zoom must be above 0"},
        {"real = 1\nimag = 0\nzoom = -2\n", "line 3: the zoom must be above 0"},
        {"real = 1x\nimag = 0\nzoom = 1\n", "line 1: 'real' is not a decimal number"},
        {"real = 1\nreal = 2\n", "line 2: 'real' given twice"},
        {"real = 1\nimag = 0\nzoom = 1\niterations = 0\n",
         "line 4: 'iterations' is not a whole number from 1 on"},
        {"real = 1\nimag = 0\nzoom = 1\niterations = 12.5\n",
         "line 4: 'iterations' is not a whole number from 1 on"},
        {"real = 1\nimag = 0\nzoom = 1\niterations = 99999999999999999999\n",
         "line 4: 'iterations' is not a whole number from 1 on"},
        {"real = 1\ncolour = red\n", "line 2: unknown key 'colour'"},
        {"real 1\n", "line 1: expected 'key = value'"},
        {"", "missing 'real'"},
        {"real = 1\nimag = 0\nzoom = 1\nmode = 8\n",
         "line 4: 'mode' is not a whole number from 0 to 7"},
        {"real = 1\nimag = 0\nzoom = 1\nmode = -1\n",
         "line 4: 'mode' is not a whole number from 0 to 7"},
        {"real = 1\nimag = 0\nzoom = 1\nmode = 2.0\n",
         "line 4: 'mode' is not a whole number from 0 to 7"},
        {"real = 1\nimag = 0\nzoom = 1\nmode =\n",
         "line 4: 'mode' is not a whole number from 0 to 7"},
        {"real = 1\nimag = 0\nzoom = 1\npalette = 3\n",
         "line 4: 'palette' is not a whole number from 0 to 2"},
        {"real = 1\nimag = 0\nzoom = 1\npalette = 001\n",
         "line 4: 'palette' is not a whole number from 0 to 2"},
        {"real = 1\nimag = 0\nzoom = 1\njulia = 0.3\n",
         "line 4: 'julia' is not two decimal numbers RE,IM"},
        {"real = 1\nimag = 0\nzoom = 1\njulia = 0.3,i\n",
         "line 4: 'julia' is not two decimal numbers RE,IM"},
        {"real = 1\nimag = 0\nzoom = 1\njulia = ,0.1\n",
         "line 4: 'julia' is not two decimal numbers RE,IM"},
        {"real = 1\nimag = 0\nzoom = 1\njulia = 0.3,0.1,2\n",
         "line 4: 'julia' is not two decimal numbers RE,IM"},
        {"mode = 1\nreal = 1\nmode = 1\n", "line 3: 'mode' given twice"},
        {"palette = 1\npalette = 1\n", "line 2: 'palette' given twice"},
        {"julia = 0,0\nreal = 1\njulia = 0,0\n", "line 3: 'julia' given twice"},
        {"real = 1\nimag = 0\nzoom = 1\niterations = 5\niterations = 5\n",
         "line 5: 'iterations' given twice"},
    };
    for (const auto& c : cases) {
        Location l;
        std::string error;
        EXPECT_FALSE(parseLocation(c.text, l, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// How the view looked: the colouring mode, the palette and a Julia constant,
// whose parts keep their digits and lose the spaces about them.
TEST(Location, ReadsTheViewsLook) {
    const std::string digits = "0.156" + std::string(2000, '4');
    const struct {
        std::string lines;
        int mode, palette;
        bool julia;
        std::string juliaReal, juliaImag;
    } cases[] = {
        {"", -1, -1, false, "", ""},
        {"mode = 0\npalette = 0\n", 0, 0, false, "", ""},
        {"mode = 7\npalette = 2\njulia = -0.8,0.156\n", 7, 2, true, "-0.8", "0.156"},
        {"julia =  -8e-1 ,  " + digits + " \n", -1, -1, true, "-8e-1", digits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Location l;
        std::string error;
        ASSERT_TRUE(parseLocation("real = 1\nimag = 0\nzoom = 1\n" + c.lines, l, error)) << error;
        EXPECT_EQ(l.mode, c.mode);
        EXPECT_EQ(l.palette, c.palette);
        EXPECT_EQ(l.julia, c.julia);
        EXPECT_EQ(l.juliaReal, c.juliaReal);
        EXPECT_EQ(l.juliaImag, c.juliaImag);
    }
}

// What locationText writes, parseLocation reads back field for field; the
// comment, whatever it says, stays a comment.
TEST(Location, TextReadsBackToTheSameLocation) {
    const std::string digits = "-1." + std::string(3000, '7');
    const struct {
        Location location;
        std::string comment;
    } cases[] = {
        {{"0", "0", "1", 0, -1, -1, false, "", "", ""}, ""},
        {{digits, "-1.2e-2", "2.42414e19", 16128, 3, 2, false, "", "", ""},
         "minibrot of period 252\nfound from real = 5"},
        {{"1.40867", "-0.2751", "1e30", 4800, 0, 0, true, "-0.5", "0.5", ""}, "zoom = 7\n\n"},
        {{"0.25", "0", "8", 0, 7, -1, true, digits, "1e-300", ""}, "# already one"},
        {{"0.25", "0", "8", 99, -1, 1, false, "", "", ""}, "julia = 1,1"},
    };
    for (const auto& c : cases) {
        const std::string text = locationText(c.location, c.comment);
        SCOPED_TRACE(text.substr(0, 200));
        Location l;
        std::string error;
        ASSERT_TRUE(parseLocation(text, l, error)) << error;
        EXPECT_EQ(l.real, c.location.real);
        EXPECT_EQ(l.imag, c.location.imag);
        EXPECT_EQ(l.zoom, c.location.zoom);
        EXPECT_EQ(l.iterations, c.location.iterations);
        EXPECT_EQ(l.mode, c.location.mode);
        EXPECT_EQ(l.palette, c.location.palette);
        EXPECT_EQ(l.julia, c.location.julia);
        EXPECT_EQ(l.juliaReal, c.location.juliaReal);
        EXPECT_EQ(l.juliaImag, c.location.juliaImag);
    }
}

TEST(Location, ReadsEveryPublicBenchmarkLocation) {
    const std::filesystem::path dir = FRACTAL_LOCATIONS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no locations at " << dir;
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        Location l;
        std::string error;
        EXPECT_TRUE(parseLocation(text.str(), l, error)) << entry.path() << ": " << error;
        EXPECT_GT(l.iterations, 0) << entry.path();
        EXPECT_GT(l.real.size(), 15u) << entry.path();
        ++read;
    }
    EXPECT_GE(read, 6);
}

} // namespace
