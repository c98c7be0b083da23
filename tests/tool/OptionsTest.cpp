// The renderer's command line parsed in-process: exact texts, the extent's forms, location files.
#include "tests/tool/ParsedOptions.h"
#include "tests/tool/RunTool.h"
#include "tool/DecimalOption.h"
#include "tool/LocationFile.h"
#include "tool/Options.h"
#include "tool/ViewText.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Labels a case in failure output. Each argument is cut to 60 characters, since some here run to
// thousands, and the brackets show where one with spaces or line breaks begins and ends.
std::string describe(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args)
        s += "[" + a.substr(0, 60) + "] ";
    return s;
}

// The viewer's reading of the same arguments, each of them a view option.
testing::AssertionResult viewerReads(const std::vector<std::string>& args, PreciseView& view) {
    ViewOptions viewer;
    for (const std::string& arg : args) {
        const std::size_t equals = arg.find('=');
        bool known = false;
        std::string error;
        if (!viewer.apply(arg.substr(2, equals - 2), arg.c_str() + equals + 1, known, error))
            return testing::AssertionFailure() << arg << ": " << error;
        if (!known)
            return testing::AssertionFailure() << arg << " is not a view option";
    }
    std::string error;
    if (!viewer.view(view, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

// Replaces what the file held. Binary mode keeps line ends and control bytes as given on every
// platform, and the stream closes on return, so a parse that follows reads the full text.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The view's numbers as the parser leaves them.
struct ViewTexts {
    // The extent is held by viewWidth or zoom, and the other one is expected empty.
    std::string centerX, centerY, viewWidth, zoom;
    // 0 where neither an option nor a file sets a limit.
    long long fixedIterations;
};

// The order must follow the members of ViewTexts: four of them are strings, so a swapped pair
// would still compile.
ViewTexts textsOf(const PreciseView& v) {
    return {v.centerX, v.centerY, v.viewWidth, v.zoom, v.fixedIterations};
}

// Expectations rather than assertions, so one failing case reports each field that differs.
void expectTexts(const ViewTexts& got, const ViewTexts& want) {
    EXPECT_EQ(got.centerX, want.centerX);
    EXPECT_EQ(got.centerY, want.centerY);
    EXPECT_EQ(got.viewWidth, want.viewWidth);
    EXPECT_EQ(got.zoom, want.zoom);
    EXPECT_EQ(got.fixedIterations, want.fixedIterations);
}

// The closing 7 after 4000 threes shows up any cut or rounding of the tail.
const std::string manyDigits = "-1." + std::string(4000, '3') + "7";
// Two characters for "0." and maxNumberLength - 2 nines make exactly maxNumberLength, the longest
// number that must still be accepted.
const std::string longestNumber = "0." + std::string(maxNumberLength - 2, '9');

TEST(RenderToolOptions, ViewNumbersAreKeptAsTheirExactText) {
    const ViewTexts start{"-0.5", "0.000001", "4", "", 0};
    struct Case {
        std::vector<std::string> args;
        ViewTexts want;
    };
    const Case cases[] = {
        {{}, start},
        {{"--center-x=" + manyDigits, "--center-y=-1.5E-3"}, {manyDigits, "-1.5E-3", "4", "", 0}},
        {{"--center-y=" + longestNumber}, {"-0.5", longestNumber, "4", "", 0}},
        // Far below the doubles, with the longest exponent taken.
        {{"--view-width=1e-100000"}, {"-0.5", "0.000001", "1e-100000", "", 0}},
        {{"--view-width=+2.5E-123456789"}, {"-0.5", "0.000001", "+2.5E-123456789", "", 0}},
        // One extent: the last of --zoom and --view-width stands.
        {{"--zoom=5.00E113"}, {"-0.5", "0.000001", "", "5.00E113", 0}},
        {{"--zoom=2", "--view-width=3"}, {"-0.5", "0.000001", "3", "", 0}},
        {{"--view-width=3", "--zoom=.5"}, {"-0.5", "0.000001", "", ".5", 0}},
        // Forms strtod reads, as the renderer always took them, become
        // the exact decimal of their double.
        {{"--center-x=0x1p-2", "--center-y= -1.5"}, {"2.5e-01", "-1.5e+00", "4", "", 0}},
        {{"--view-width=0x1.8p1"}, {"-0.5", "0.000001", "3e+00", "", 0}},
        {{"--iterations=1000000000"}, {"-0.5", "0.000001", "4", "", 1000000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        expectTexts(textsOf(p.request.view), c.want);
    }
}

// A hexadecimal double, or one with leading spaces, is that double to the
// last digit: the text MPFR reads from it at 1100 bits equals the double.
TEST(RenderToolOptions, OtherFormsBecomeTheExactDecimalOfTheirDouble) {
    // The first two are the smallest subnormal and the largest finite double, the longest way down
    // and up. The third fills the 53-bit significand, and the last two start with spaces and a
    // tab.
    const char* const texts[] = {"0x1p-1074", "0x1.fffffffffffffp+1023", "-0x1.23456789abcdep-30",
                                 "  0x1.8p1", "\t-7.25"};
    mpfr_t fromText, fromDouble;
    // At 53 bits a decimal rounded to 17 digits would read back as the same double and pass. At
    // 1100 bits such a rounding shows, while a double still fits exactly. The argument list ends
    // at the null pointer, which needs the cast because the function is variadic.
    mpfr_inits2(1100, fromText, fromDouble, static_cast<mpfr_ptr>(nullptr));
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Parsed p = parse({std::string("--center-x=") + text});
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        const std::string& exact = p.request.view.centerX;
        // Neither the 0x prefix nor the leading blanks may survive in the stored text.
        EXPECT_EQ(exact.find_first_not_of("+-0123456789.e"), std::string::npos) << exact;
        // mpfr_set_str returns 0 only if the entire string is a valid number, so trailing
        // characters fail here.
        ASSERT_EQ(mpfr_set_str(fromText, exact.c_str(), 10, MPFR_RNDN), 0) << exact;
        // strtod takes the hexadecimal and blank-led forms itself, which gives the expected value
        // without the parser's help.
        mpfr_set_d(fromDouble, std::strtod(text, nullptr), MPFR_RNDN);
        EXPECT_TRUE(mpfr_equal_p(fromText, fromDouble)) << exact;
    }
    mpfr_clears(fromText, fromDouble, static_cast<mpfr_ptr>(nullptr));
}

TEST(RenderToolOptions, JuliaConstantKeepsItsDigits) {
    // The final 1 lies about 300 places below what a double can hold, so a constant that passed
    // through a double would lose it.
    const std::string im = "0.156" + std::string(300, '0') + "1";
    const Parsed p = parse({"--julia=-0.8," + im});
    ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
    EXPECT_TRUE(p.request.view.juliaMode);
    EXPECT_EQ(p.request.view.juliaX, "-0.8");
    EXPECT_EQ(p.request.view.juliaY, im);
}

// Above the switch the text gives the doubles drawn in their shortest
// form, as it always has, so that such files stay what they were; below it
// every digit as given.
TEST(RenderToolOptions, ViewTextRecordsWhatIsDrawn) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> recorded;
    };
    // The default centre 0.000001 is recorded as 1e-06 at width 4, but as 0.000001 once a limit of
    // 5000 is given, even at that width. A zoom keeps its text too, 2.50 and not 2.5. Each list
    // names just the words that matter to its case.
    const Case cases[] = {
        {{},
         {"--center-x=-0.5", "--center-y=1e-06", "--view-width=4", "--iterations=256",
          "--width=1024", "--height=1024"}},
        {{"--center-x=-0.50000000000000000000001", "--view-width=4.0", "--julia=0.25000,-0x1p-1"},
         {"--center-x=-0.5", "--view-width=4", "--julia=0.25,-0.5"}},
        {{"--zoom=2.50", "--width=64", "--height=32"}, {"--zoom=2.50", "--width=64"}},
        {{"--center-x=-0.50000000000000000000001", "--view-width=4.0e-20", "--julia=0.25000,-0.5"},
         {"--center-x=-0.50000000000000000000001", "--center-y=0.000001", "--view-width=4.0e-20",
          "--julia=0.25000,-0.5"}},
        {{"--view-width=4", "--iterations=5000"}, {"--center-y=0.000001", "--iterations=5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        const std::string text = viewCommand(p.request);
        std::istringstream in(text);
        // Splitting at blanks lets whole words be compared: a substring search for --view-width=4
        // would also find --view-width=4.0e-20.
        const std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        for (const std::string& word : c.recorded)
            EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << text;
    }
}

// GoogleTest builds a new fixture for each test, so a test that overwrites file does not affect
// the next one.
class LocationOption : public testing::Test {
protected:
    LocationOption() {
        writeFile(file, "# a minibrot\n"
                        "real = -1.759817130804847813610825010561798238243999999999999999999800\n"
                        "imag = -0.012593310799749865383746631843264858450340000000000000000000\n"
                        "zoom = 1.00E14\n"
                        "iterations = 4036\n");
        // Has no iterations, colouring or Julia constant, so cases can tell a value a file gives
        // from one it leaves open.
        writeFile(other, "real = 0.25\nimag = 0\nzoom = 8\n");
    }

    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // paths are made by dir.
    OutputDir dir;
    const std::string file = dir.path("spot.txt");
    const std::string other = dir.path("other.txt");
};

// The file gives what the command line does not: an option wins wherever
// it stands, before the file or after it.
TEST_F(LocationOption, FillsOnlyWhatTheCommandLineLeaves) {
    // These repeat the fixture's digits, trailing zeros included, since the file's text is
    // expected unchanged.
    const std::string x = "-1.759817130804847813610825010561798238243999999999999999999800";
    const std::string y = "-0.012593310799749865383746631843264858450340000000000000000000";
    const std::string at = "--location=" + file;
    struct Case {
        std::vector<std::string> args;
        ViewTexts want;
    };
    // With the file alone the width is empty, not the default 4, because its zoom sets the extent.
    // In the same way a --view-width on the command line drops the file's zoom, whichever of the
    // two it would have been.
    const Case cases[] = {
        {{at}, {x, y, "", "1.00E14", 4036}},
        {{"--center-x=1", at}, {"1", y, "", "1.00E14", 4036}},
        {{at, "--center-y=2"}, {x, "2", "", "1.00E14", 4036}},
        {{at, "--view-width=0.5"}, {x, y, "0.5", "", 4036}},
        {{"--zoom=7", at}, {x, y, "", "7", 4036}},
        {{"--iterations=99", at}, {x, y, "", "1.00E14", 99}},
        {{at, "--iterations=99"}, {x, y, "", "1.00E14", 99}},
        // The last file stands; one without iterations leaves the limit free.
        {{at, "--location=" + other}, {"0.25", "0", "", "8", 0}},
        {{"--location=" + other, at}, {x, y, "", "1.00E14", 4036}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        expectTexts(textsOf(p.request.view), c.want);
    }
}

// The file's colouring and Julia constant, each unless the command line
// gives its own; the viewer, through ViewOptions, reads them the same way.
TEST_F(LocationOption, FillsTheLookOnlyWhereTheCommandLineLeavesIt) {
    writeFile(file, "real = 0\nimag = 0\nzoom = 1\nmode = 2\npalette = 0\njulia = -0.8, 0.156\n");
    const std::string at = "--location=" + file;
    struct Look {
        int mode, palette;
        bool julia;
        std::string juliaX, juliaY;
    };
    struct Case {
        std::vector<std::string> args;
        Look want;
    };
    const PreciseView defaults;
    const Case cases[] = {
        {{at}, {2, 0, true, "-0.8", "0.156"}},
        {{"--mode=6", at}, {6, 0, true, "-0.8", "0.156"}},
        {{at, "--palette=2"}, {2, 2, true, "-0.8", "0.156"}},
        {{at, "--julia=0.3,0.1"}, {2, 0, true, "0.3", "0.1"}},
        {{"--julia=0.3,0.1", at, "--mode=0", "--palette=1"}, {0, 1, true, "0.3", "0.1"}},
        // A file without them leaves the defaults.
        {{"--location=" + other},
         {defaults.colourMode, defaults.paletteIndex, false, defaults.juliaX, defaults.juliaY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        PreciseView viewerView;
        ASSERT_TRUE(viewerReads(c.args, viewerView));
        for (const PreciseView& v : {p.request.view, viewerView}) {
            EXPECT_EQ(v.colourMode, c.want.mode);
            EXPECT_EQ(v.paletteIndex, c.want.palette);
            EXPECT_EQ(v.juliaMode, c.want.julia);
            EXPECT_EQ(v.juliaX, c.want.juliaX);
            EXPECT_EQ(v.juliaY, c.want.juliaY);
        }
    }
}

// Every refusal is one short line that names the file and says why; none
// reads more of a file than a location can be.
TEST_F(LocationOption, MalformedFilesAreRefusedInOneLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string message; // after "--location: <file>: "
    };
    const std::string million(1000000, '1');
    const Case cases[] = {
        {"no zoom", "real = 1\nimag = 0\n", "missing 'zoom'"},
        {"empty", "", "missing 'real'"},
        {"bad number", "real = 1x\nimag = 0\nzoom = 1\n", "line 1: 'real' is not a decimal number"},
        {"zoom 0", "real = 1\nimag = 0\nzoom = 0\n", "line 3: the zoom must be above 0"},
        {"negative zoom", "real = 1\nimag = 0\nzoom = -3\n", "line 3: the zoom must be above 0"},
        {"no equals", "real 1\n", "line 1: expected 'key = value'"},
        {"binary", std::string("\x01PNG\r\n\x1a\n\0\0", 10), "line 1: expected 'key = value'"},
        // A picture's View text is read as a location: not a picture cut short.
        {"a PNG cut short", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "unexpected end of file"},
        {"infinite", "real = 1e999\nimag = 0\nzoom = 1\n", "real: '1e999' is not a finite number"},
        {"iterations", "real = 0\nimag = 0\nzoom = 1\niterations = 1000000001\n",
         "iterations 1000000001 is out of range 1 to 1000000000"},
        {"a million digits", "real = 0." + million + "\nimag = 0\nzoom = 1\n",
         "real: a number of 1000002 characters is too long (at most 100000)"},
        {"control characters", "re\x1b[2Jal = 1\n", "line 1: unknown key 're?[2Jal'"},
        {"mode", "real = 0\nimag = 0\nzoom = 1\nmode = 8\n",
         "line 4: 'mode' is not a whole number from 0 to 7"},
        {"infinite Julia constant", "real = 0\nimag = 0\nzoom = 1\njulia = 0.3,-1e999\n",
         "julia: '-1e999' is not a finite number"},
        {"long Julia constant", "real = 0\nimag = 0\nzoom = 1\njulia = 0." + million + ",0\n",
         "julia: a number of 1000002 characters is too long (at most 100000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.text);
        const Parsed p = parse({"--location=" + file});
        EXPECT_EQ(p.outcome, ParseOutcome::error);
        EXPECT_EQ(p.error, "--location: " + file + ": " + c.message);
    }
}

TEST_F(LocationOption, AFileLargerThanALocationIsNotReadWhole) {
    // The two characters in front and the line end put the file 3 bytes over the limit. As a mere
    // comment it would otherwise be refused for a missing key, so the message shows that the size
    // was what counted.
    writeFile(file, "# " + std::string(maxLocationFileBytes, 'x') + "\n");
    const Parsed p = parse({"--location=" + file});
    EXPECT_EQ(p.outcome, ParseOutcome::error);
    EXPECT_EQ(p.error, "--location: " + file + " is larger than 4 MiB, too large for a location");
}

// Whatever a text holds, the message stays a line of bounded length.
// A Julia set lies about 0: without a centre of the user's, both programs
// show it there, whole, at the start width; any centre given, in part or
// by a file, stands. The View text then remakes the centred view.
TEST_F(LocationOption, AJuliaSetWithoutACentreIsCentredAtZero) {
    struct Case {
        std::vector<std::string> args;
        std::string x, y, width;
    };
    const Case cases[] = {
        {{"--julia=-0.8,0.156"}, "0", "0", "4"},
        {{"--julia=-0.8,0.156", "--view-width=3"}, "0", "0", "3"},
        {{"--julia=-0.8,0.156", "--center-x=0.3"}, "0.3", "0.000001", "4"},
        {{"--center-y=0.2", "--julia=-0.8,0.156"}, "-0.5", "0.2", "4"},
        {{"--julia=-0.8,0.156", "--location=" + other}, "0.25", "0", ""},
        {{}, "-0.5", "0.000001", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, ParseOutcome::render) << p.error;
        PreciseView viewerView;
        ASSERT_TRUE(viewerReads(c.args, viewerView));
        std::string error;
        for (const PreciseView& v : {p.request.view, viewerView}) {
            EXPECT_EQ(v.centerX, c.x);
            EXPECT_EQ(v.centerY, c.y);
            EXPECT_EQ(v.viewWidth, c.width);
        }

        Location again;
        ASSERT_TRUE(parseViewText(viewCommand(p.request), again, error)) << error;
        EXPECT_EQ(std::strtod(again.view.centerX.c_str(), nullptr),
                  std::strtod(c.x.c_str(), nullptr));
        EXPECT_EQ(std::strtod(again.view.centerY.c_str(), nullptr),
                  std::strtod(c.y.c_str(), nullptr));
    }
}

// Whatever a text holds, the message stays a line of bounded length.
TEST(RenderToolOptions, MessagesStayOneShortLine) {
    // Line breaks, an escape sequence, a tab and texts of 5000 and 20000 characters, each placed
    // where the message might quote it.
    const std::vector<std::string> cases[] = {
        {"--center-x=1\n2"},
        {"--julia=\r\x1b[31m," + std::string(5000, '1')},
        {"--" + std::string(20000, 'q')},
        {"stray\targument"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(describe(args));
        const Parsed p = parse(args);
        EXPECT_EQ(p.outcome, ParseOutcome::error);
        EXPECT_FALSE(p.error.empty());
        EXPECT_LE(p.error.size(), 400u) << p.error;
        // Without the cast, a byte above 0x7f would be negative where char is signed and would
        // fail as if it were a control character.
        for (char ch : p.error)
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << p.error;
    }
}

} // namespace
