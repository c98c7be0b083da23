// Location files and exact decimal numbers: what is read, what is refused and why.
#include "fractal/precise/Location.h"

#include "fractal/colouring/StyleText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Location text is parsed, written back and laid over a view, with the decimal checks tested on
// their own first. A Location pairs a view, which keeps its coordinates as strings so that no
// digit is lost, with given flags that tell which fields the text stated. parseLocation fills
// both, locationText writes only what is given, and layLocation copies the given fields onto a
// PreciseView. Most checks therefore look at a value together with its flag, since a field that is
// not given holds a value of no meaning to the reader.
TEST(DecimalNumber, AcceptsPlainDecimalsOnly) {
    const struct {
        const char* text;
        // A zero in any spelling, such as 0.000 or 0e5, is a decimal but not positive.
        // 1e1234567890 is refused although it is formed like 2e-100000, which passes: the exponent
        // has a limit.
        bool decimal, positive;
    } cases[] = {
        {"1", true, true},      {"-0.5", true, false},   {"+.5", true, true},
        {"5.", true, true},     {"1.00E14", true, true}, {"2e-100000", true, true},
        {"0.000", true, false}, {"0e5", true, false},    {"-1e3", true, false},
        {"", false, false},     {".", false, false},     {"-", false, false},
        {"1e", false, false},   {"1e+", false, false},   {"1.2.3", false, false},
        {" 1", false, false},   {"1 ", false, false},    {"0x10", false, false},
        {"inf", false, false},  {"nan", false, false},   {"1e1234567890", false, false},
        {"--1", false, false},  {"1,5", false, false},   {"e5", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDecimalNumber(c.text), c.decimal) << "'" << c.text << "'";
        EXPECT_EQ(isPositiveDecimal(c.text), c.positive) << "'" << c.text << "'";
    }
}

TEST(Location, KeepsEveryDigitAndSkipsCommentsAndBlanks) {
    // 3000 digits are far more than the 17 or so a double can carry, so a coordinate that passed
    // through a double on the way would not compare equal.
    const std::string digits(3000, '7');
    // The lines differ on purpose: a comment, a blank line, a CRLF ending, spaces around the
    // entry, no spaces about the equals sign, and a last line without a newline.
    const std::string text = "# a comment\n\nreal = -1." + digits +
                             "\r\n  imag=0.25  \nzoom = 5.00E113\niterations = 35494";
    Location l;
    std::string error;
    ASSERT_TRUE(parseLocation(text, l, error)) << error;
    EXPECT_EQ(l.view.centerX, "-1." + digits);
    EXPECT_EQ(l.view.centerY, "0.25");
    EXPECT_EQ(l.view.zoom, "5.00E113");
    // The extent is stated as a zoom, and the width, its other form, is then left empty.
    EXPECT_EQ(l.view.viewWidth, "");
    EXPECT_TRUE(l.given.fixedIterations);
    EXPECT_EQ(l.view.fixedIterations, 35494);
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
        // A fresh Location and error for each row, so that nothing left by the row before can
        // satisfy the checks.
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
        // Here -1 stands for a key the lines do not give; the parser itself refuses -1 as a mode.
        int mode, palette;
        bool julia;
        std::string juliaReal, juliaImag;
    } cases[] = {
        {"", -1, -1, false, "0", "0"},
        {"mode = 0\npalette = 0\n", 0, 0, false, "0", "0"},
        {"mode = 7\npalette = 2\njulia = -0.8,0.156\n", 7, 2, true, "-0.8", "0.156"},
        {"julia =  -8e-1 ,  " + digits + " \n", -1, -1, true, "-8e-1", digits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Location l;
        std::string error;
        ASSERT_TRUE(parseLocation("real = 1\nimag = 0\nzoom = 1\n" + c.lines, l, error)) << error;
        // The flag decides whether the view's value counts, so a mode that was wrongly marked as
        // given, or not marked, fails against the table's -1 or number.
        EXPECT_EQ(l.given.colourMode ? l.view.colourMode : -1, c.mode);
        EXPECT_EQ(l.given.paletteIndex ? l.view.paletteIndex : -1, c.palette);
        // One julia line sets both the flag and the mode; there is no separate key for switching
        // the mode on.
        EXPECT_EQ(l.given.juliaMode, c.julia);
        EXPECT_EQ(l.view.juliaMode, c.julia);
        EXPECT_EQ(l.view.juliaX, c.juliaReal);
        EXPECT_EQ(l.view.juliaY, c.juliaImag);
        EXPECT_FALSE(l.given.fixedIterations);
        // style is a mask with bits for the style fields, and none of these rows holds a style
        // key.
        EXPECT_EQ(l.given.style, 0u);
    }
}

// A location with the fields a file states: an iteration limit of 0, a
// mode or a palette of -1 and an empty Julia constant are not given.
Location stated(const std::string& real, const std::string& imag, const std::string& zoom,
                long long iterations, int mode, int palette, const std::string& juliaReal = "",
                const std::string& juliaImag = "") {
    Location l;
    l.view.centerX = real;
    l.view.centerY = imag;
    l.view.zoom = zoom;
    // Emptied because the zoom states the extent, which is also how the parser leaves it;
    // expectSameLocation compares this field.
    l.view.viewWidth.clear();
    l.given.centerX = l.given.centerY = l.given.extent = true;
    // Stored even when it is 0, as are a mode or palette of -1 below. Only the flags mark them as
    // not given, so readers must check the flag before the value.
    l.view.fixedIterations = iterations;
    l.given.fixedIterations = iterations > 0;
    l.view.colourMode = mode;
    l.given.colourMode = mode >= 0;
    l.view.paletteIndex = palette;
    l.given.paletteIndex = palette >= 0;
    // A non-empty real part alone turns the Julia mode on; an imaginary part given without it
    // would set juliaY but leave the mode off.
    l.given.juliaMode = l.view.juliaMode = !juliaReal.empty();
    // "0" is what parseLocation leaves in both parts when there is no julia line, so the two sides
    // of a round trip agree.
    l.view.juliaX = juliaReal.empty() ? "0" : juliaReal;
    l.view.juliaY = juliaImag.empty() ? "0" : juliaImag;
    return l;
}

void expectSameLocation(const Location& l, const Location& wanted) {
    EXPECT_EQ(l.view.centerX, wanted.view.centerX);
    EXPECT_EQ(l.view.centerY, wanted.view.centerY);
    EXPECT_EQ(l.view.zoom, wanted.view.zoom);
    EXPECT_EQ(l.view.viewWidth, wanted.view.viewWidth);
    EXPECT_EQ(l.given.fixedIterations, wanted.given.fixedIterations);
    EXPECT_EQ(l.given.colourMode, wanted.given.colourMode);
    EXPECT_EQ(l.given.paletteIndex, wanted.given.paletteIndex);
    EXPECT_EQ(l.given.juliaMode, wanted.given.juliaMode);
    EXPECT_EQ(l.given.style, wanted.given.style);
    // Values are compared only where given: stated leaves 0 or -1 in the other fields, which the
    // text never carries and the parser cannot return.
    if (wanted.given.fixedIterations) {
        EXPECT_EQ(l.view.fixedIterations, wanted.view.fixedIterations);
    }
    if (wanted.given.colourMode) {
        EXPECT_EQ(l.view.colourMode, wanted.view.colourMode);
    }
    if (wanted.given.paletteIndex) {
        EXPECT_EQ(l.view.paletteIndex, wanted.view.paletteIndex);
    }
    // The Julia fields need no such guard, as a location without a constant has the mode off and
    // "0" for both parts on either side.
    EXPECT_EQ(l.view.juliaMode, wanted.view.juliaMode);
    EXPECT_EQ(l.view.juliaX, wanted.view.juliaX);
    EXPECT_EQ(l.view.juliaY, wanted.view.juliaY);
    EXPECT_EQ(l.view.style, wanted.view.style);
}

// What locationText writes, parseLocation reads back field for field, a
// field not given still not given; the comment, whatever it says, stays a
// comment.
TEST(Location, TextReadsBackToTheSameLocation) {
    const std::string digits = "-1." + std::string(3000, '7');
    Location styled = stated("0.25", "0", "8", 0, -1, -1);
    styled.view.style.colouring = "smooth";
    styled.view.style.density = 2.5;
    // The mask must name the fields set just above, since locationText leaves out a style field
    // whose bit is clear.
    styled.given.style = styleFieldOf("colouring") | styleFieldOf("density");
    const struct {
        Location location;
        // Several comments look like entries. Were a line of one written without its comment mark,
        // "zoom = 7" would clash with the real zoom as given twice, and "julia = 1,1" would turn
        // on the Julia mode of a location that has none. The two-line comment checks that its
        // second line is marked too.
        std::string comment;
    } cases[] = {
        {stated("0", "0", "1", 0, -1, -1), ""},
        {stated(digits, "-1.2e-2", "2.42414e19", 16128, 3, 2),
         "minibrot of period 252\nfound from real = 5"},
        {stated("1.40867", "-0.2751", "1e30", 4800, 0, 0, "-0.5", "0.5"), "zoom = 7\n\n"},
        {stated("0.25", "0", "8", 0, 7, -1, digits, "1e-300"), "# already one"},
        {stated("0.25", "0", "8", 99, -1, 1), "julia = 1,1"},
        {styled, ""},
    };
    for (const auto& c : cases) {
        const std::string text = locationText(c.location, c.comment);
        // Cut to 200 characters because some rows carry thousands of digits, which would swamp a
        // failure message.
        SCOPED_TRACE(text.substr(0, 200));
        Location l;
        std::string error;
        ASSERT_TRUE(parseLocation(text, l, error)) << error;
        expectSameLocation(l, c.location);
    }
}

// Of a staged style, only the fields the location gives are written: a
// style stated in part reads back in the same part.
TEST(Location, TextGivesOnlyTheStyleFieldsGiven) {
    Location l = stated("0", "0", "1", 0, -1, -1);
    l.view.style.colouring = "relief";
    // light is marked as given but never set here, so the 135,45 expected below is the value a new
    // Location starts with.
    l.given.style = styleFieldOf("colouring") | styleFieldOf("light");
    EXPECT_EQ(locationText(l, ""), "real = 0\nimag = 0\nzoom = 1\ncolouring = relief\n"
                                   "light = 135,45\n");
    // The colouring still says relief, but with the mask cleared it is not written: the mask
    // decides, not the value.
    l.given.style = 0;
    EXPECT_EQ(locationText(l, ""), "real = 0\nimag = 0\nzoom = 1\n");
}

// Laying a location over a view: each field it gives replaces the view's
// unless kept, each field it does not give stays, and a kept mode without
// a kept colouring asks for the palette modes.
TEST(Location, LaysTheFieldsItGivesAndNotTheKeptOnes) {
    Location file = stated("0.1", "0.2", "1e9", 5000, 3, 2, "-0.8", "0.156");
    file.view.style.colouring = "smooth";
    file.view.style.offset = 0.5;
    file.given.style = styleFieldOf("colouring") | styleFieldOf("offset");
    PreciseView start;
    // Different from the file's 0.5, so the offset found afterwards tells whether the file or the
    // view won.
    start.style.offset = 0.25;

    PreciseView all = start;
    // An empty ViewFields keeps nothing, so every field the file gives must land.
    layLocation(file, ViewFields{}, all);
    EXPECT_EQ(all.centerX, "0.1");
    EXPECT_EQ(all.centerY, "0.2");
    EXPECT_EQ(all.zoom, "1e9");
    EXPECT_EQ(all.viewWidth, "");
    EXPECT_EQ(all.fixedIterations, 5000);
    EXPECT_EQ(all.colourMode, 3);
    EXPECT_EQ(all.paletteIndex, 2);
    EXPECT_TRUE(all.juliaMode);
    EXPECT_EQ(all.juliaX, "-0.8");
    EXPECT_EQ(all.juliaY, "0.156");
    EXPECT_EQ(all.style.colouring, "smooth");
    EXPECT_EQ(all.style.offset, 0.5);

    ViewFields keep;
    // extent covers zoom and viewWidth as a pair; keeping only one of them would leave the view
    // with a mixed extent.
    keep.centerY = keep.extent = keep.colourMode = keep.juliaMode = true;
    keep.style = styleFieldOf("offset");
    PreciseView kept = start;
    layLocation(file, keep, kept);
    EXPECT_EQ(kept.centerX, "0.1");
    EXPECT_EQ(kept.centerY, start.centerY);
    EXPECT_EQ(kept.zoom, start.zoom);
    EXPECT_EQ(kept.viewWidth, start.viewWidth);
    EXPECT_EQ(kept.colourMode, start.colourMode);
    // The palette is not among the kept fields, so the file's 2 lands even though the mode beside
    // it stays.
    EXPECT_EQ(kept.paletteIndex, 2);
    EXPECT_FALSE(kept.juliaMode);
    EXPECT_EQ(kept.style.offset, 0.25);
    EXPECT_EQ(kept.style.colouring, "") << "a kept mode stands over the file's colouring";

    // Its fields that are not given hold 0 and -1, which must not reach the view.
    Location bare = stated("0.1", "0.2", "1e9", 0, -1, -1);
    PreciseView untouched = start;
    // Set apart from the 0 that bare holds, so that copying the limit without looking at its flag
    // would show.
    untouched.fixedIterations = 77;
    layLocation(bare, ViewFields{}, untouched);
    EXPECT_EQ(untouched.fixedIterations, 77);
    EXPECT_EQ(untouched.colourMode, start.colourMode);
    EXPECT_EQ(untouched.paletteIndex, start.paletteIndex);
    EXPECT_FALSE(untouched.juliaMode);
    EXPECT_EQ(untouched.style, start.style);
}

TEST(Location, ReadsEveryPublicBenchmarkLocation) {
    // The directory comes from a macro set by the build. Where it does not exist the test is
    // skipped, not failed.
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
        EXPECT_GT(l.view.fixedIterations, 0) << entry.path();
        // More than 15 characters, sign and point included, so a coordinate cut short in reading
        // is noticed.
        EXPECT_GT(l.view.centerX.size(), 15u) << entry.path();
        ++read;
    }
    // Without this floor a directory holding no .txt files would pass, as the loop's checks would
    // never run.
    EXPECT_GE(read, 6);
}

} // namespace
