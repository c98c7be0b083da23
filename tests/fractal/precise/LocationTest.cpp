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
    };
    for (const auto& c : cases) {
        Location l;
        std::string error;
        EXPECT_FALSE(parseLocation(c.text, l, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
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
