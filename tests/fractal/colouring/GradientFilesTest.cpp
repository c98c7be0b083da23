// Gradient files: palettes and .kfr colours as evenly spaced stops, our own stop list, and every refusal naming its line.
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The formats, each defined beside its reader (kfrColoursFormat in the header).
extern const GradientFormat gimpGradientFormat, gimpPaletteFormat, stopListFormat;

namespace {

// References, not copies: gradientFormatOf is checked by address, and &gimpGradient must be the
// address of the format itself.
const GradientFormat& gimpGradient = gimpGradientFormat;
const GradientFormat& gimpPalette = gimpPaletteFormat;
const GradientFormat& kfrColours = kfrColoursFormat;
const GradientFormat& stops = stopListFormat;

// sRGB bytes in the order red, green, blue, whatever order the file format uses.
struct Bytes {
    int r, g, b;
};

// Turns the linear colour that at() gives back into sRGB bytes and demands exact equality, so a
// position should lie on a stop or have its byte worked out beforehand.
void expectBytesAt(const Gradient& gradient, double position, Bytes expected) {
    const LinearColour c = gradient.at(position);
    const std::string where = gradient.name() + " at " + std::to_string(position);
    EXPECT_EQ(srgbByte(c.red), expected.r) << where;
    EXPECT_EQ(srgbByte(c.green), expected.g) << where;
    EXPECT_EQ(srgbByte(c.blue), expected.b) << where;
}

// A refused text is recorded as a failure, but the test goes on with a default gradient, which
// reads black. The colour mismatches that follow are then only consequences of the first message.
Gradient parsed(const std::string& text, const GradientFormat& format) {
    Gradient gradient;
    std::string error;
    EXPECT_TRUE(parseGradient(text, format, "fixture", gradient, error)) << error;
    return gradient;
}

TEST(GimpPalette, ColoursBecomeEvenlySpacedStopsThatBlend) {
    // Colour k of n sits at k / n, so four colours land on 0, 0.25, 0.5 and 0.75, and the last
    // quarter is left for the blend back to the first. The text mixes tabs, padding, a missing
    // name and a name of several words, none of which may change the numbers.
    const Gradient g = parsed("GIMP Palette\nName: Four\nColumns: 4\n# a comment\n\n"
                              "  0   0   0\tBlack\n255 255 255 White\n"
                              "255 0 0 A red with a long name\n0 0 255\n",
                              gimpPalette);
    expectBytesAt(g, 0.0, {0, 0, 0});
    expectBytesAt(g, 0.25, {255, 255, 255});
    expectBytesAt(g, 0.5, {255, 0, 0});
    expectBytesAt(g, 0.75, {0, 0, 255});
    // Blended, not banded: half way from black to white in OKLab is the
    // grey of luminance 0.5^3 = 0.125, sRGB byte 99.
    expectBytesAt(g, 0.125, {99, 99, 99});
}

TEST(KfrColours, TriplesAreBlueGreenRed) {
    // The first triple, 0,0,255, has its 255 in the red place, so it must read as pure red. The
    // fourth, 30,20,10, becomes red 10, green 20, blue 30. It also carries spaces around its
    // values and a comma after the last one, both accepted.
    const Gradient g = parsed("Re: -0.75\r\nIm: 0\r\nZoom: 1\r\n"
                              "Colors: 0,0,255,0,255,0,255,0,0,30, 20 ,10,\r\nIterDiv: 1\r\n",
                              kfrColours);
    expectBytesAt(g, 0.0, {255, 0, 0});
    expectBytesAt(g, 0.25, {0, 255, 0});
    expectBytesAt(g, 0.5, {0, 0, 255});
    expectBytesAt(g, 0.75, {10, 20, 30});
}

TEST(StopList, StopsInAnyOrderEitherColourFormAndCrlf) {
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string e = eol;
        // The stop at 0.5 comes before the one at 0, so the reader cannot rely on file order. A
        // line of four numbers is a position and then red, green, blue, unlike the .kfr order: "0
        // 0 0 255" is blue at 0. Hex digits may be in either case, and blanks around a line are
        // ignored.
        const Gradient g = parsed("; a comment" + e + e + "0.5   #ff8000" + e + "0 0 0 255" + e +
                                      "  0.75\t#FFffFF  " + e + "  ; indented comment" + e,
                                  stops);
        expectBytesAt(g, 0.0, {0, 0, 255});
        expectBytesAt(g, 0.5, {255, 128, 0});
        expectBytesAt(g, 0.75, {255, 255, 255});
    }
}

TEST(GradientFormat, FromTheFileName) {
    const struct {
        const char* path;
        // A reference keeps the identity of the format, which the address comparison below depends
        // on.
        const GradientFormat& format;
    } cases[] = {
        {"a.ggr", gimpGradient},    {"dir/Sunrise.GGR", gimpGradient},
        {"Blues.gpl", gimpPalette}, {"C:\\views\\deep.Kfr", kfrColours},
        {"glow.gradient", stops},   {"glow", stops},
        {"a.ggr/glow", stops},      {"a.ggr.txt", stops},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&gradientFormatOf(c.path), &c.format) << c.path;
}

// Builds the texts that go one line past the limit on colours and stops.
std::string repeated(const std::string& line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

const std::string ggr = "GIMP Gradient\nName: x\n";
// One segment that covers 0 to 1 by itself, valid after a count of 1.
const std::string whole = "0 0.5 1 0 0 0 1 1 1 1 1 0 0\n";
const std::string firstHalf = "0 0.25 0.5 0 0 0 1 1 1 1 1 0 0\n";

// line 0: a fault of the whole text, which names no line.
const struct {
    const char* what;
    const GradientFormat& format;
    std::string text;
    int line;
} badFiles[] = {
    {"empty .ggr", gimpGradient, "", 1},
    {"wrong magic", gimpGradient, "GIMP Gradiant\n1\n" + whole, 1},
    {"count not a number", gimpGradient, ggr + "one\n" + whole, 3},
    {"no count", gimpGradient, ggr, 3},
    {"count 0", gimpGradient, ggr + "0\n", 3},
    {"count too large", gimpGradient, ggr + "65537\n" + whole, 3},
    {"fewer segments", gimpGradient, ggr + "2\n" + firstHalf, 5},
    {"more segments", gimpGradient, ggr + "1\n" + whole + "\n" + whole, 6},
    {"12 fields", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1 1 1 1 0\n", 4},
    {"14 fields", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1 1 1 1 0 0 0\n", 4},
    {"bad number", gimpGradient, ggr + "1\n0 0.5 1 0 0 0x1 1 1 1 1 1 0 0\n", 4},
    {"NaN", gimpGradient, ggr + "1\n0 0.5 1 0 nan 0 1 1 1 1 1 0 0\n", 4},
    {"infinity", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 inf 1 1 1 0 0\n", 4},
    {"colour above 1", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1.5 1 1 1 0 0\n", 4},
    {"negative colour", gimpGradient, ggr + "1\n0 0.5 1 -0.1 0 0 1 1 1 1 1 0 0\n", 4},
    {"blend 6", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1 1 1 1 6 0\n", 4},
    {"colouring 3", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1 1 1 1 0 3\n", 4},
    {"colour type 5", gimpGradient, ggr + "1\n0 0.5 1 0 0 0 1 1 1 1 1 0 0 0 5\n", 4},
    {"first left not 0", gimpGradient, ggr + "1\n0.1 0.5 1 0 0 0 1 1 1 1 1 0 0\n", 4},
    {"gap", gimpGradient, ggr + "2\n" + firstHalf + "0.500002 0.7 1 0 0 0 1 1 1 1 1 0 0\n", 5},
    {"overlap", gimpGradient, ggr + "2\n" + firstHalf + "0.4 0.7 1 0 0 0 1 1 1 1 1 0 0\n", 5},
    {"last right short of 1", gimpGradient,
     ggr + "2\n" + firstHalf + "0.5 0.7 0.9 0 0 0 1 1 1 1 1 0 0\n", 5},
    {"middle outside", gimpGradient, ggr + "1\n0 0.5 0.4 0 0 0 1 1 1 1 1 0 0\n", 4},
    {"ends before it begins", gimpGradient,
     ggr + "2\n" + firstHalf + "0.5 0.3 0.2 0 0 0 1 1 1 1 1 0 0\n", 5},
    {"line too long", gimpGradient, ggr + "1\n" + std::string(maxGradientLineBytes + 1, ' ') + "\n",
     4},

    {"palette magic", gimpPalette, "GIMP Gradient\n0 0 0\n", 1},
    {"palette byte 256", gimpPalette, "GIMP Palette\nName: x\n0 256 0\n", 3},
    {"palette negative", gimpPalette, "GIMP Palette\n-1 0 0\n", 2},
    {"palette two numbers", gimpPalette, "GIMP Palette\n0 0\n", 2},
    {"palette fraction", gimpPalette, "GIMP Palette\n0 0.5 0 name\n", 2},
    {"palette columns", gimpPalette, "GIMP Palette\nColumns: many\n0 0 0\n", 2},
    {"palette without colours", gimpPalette, "GIMP Palette\nName: x\n# only\n", 0},
    {"palette too many", gimpPalette, "GIMP Palette\n" + repeated("1 2 3\n", 65537), 65538},

    {"kfr without Colors", kfrColours, "Re: 0\r\nIm: 0\r\n", 0},
    {"kfr four values", kfrColours, "Re: 0\r\nColors: 1,2,3,4\r\n", 2},
    {"kfr value 300", kfrColours, "Re: 0\nColors: 1,2,300\n", 2},
    {"kfr value negative", kfrColours, "Re: 0\nColors: 1,-2,3\n", 2},
    {"kfr empty value", kfrColours, "Re: 0\nColors: 1,,3,4,5,6\n", 2},
    {"kfr word", kfrColours, "Colors: 1,2,blue\n", 1},
    {"kfr Colors twice", kfrColours, "Colors: 1,2,3\nRe: 0\nColors: 1,2,3\n", 3},
    {"kfr Colors empty", kfrColours, "Re: 0\nColors:\n", 2},

    {"stop at 1", stops, "0 #000000\n1 #ffffff\n", 2},
    {"stop below 0", stops, "; c\n-0.1 #000000\n", 2},
    {"stop position NaN", stops, "nan #000000\n", 1},
    {"stop position word", stops, "half #000000\n", 1},
    {"short hex", stops, "0 #00000\n", 1},
    {"bad hex digit", stops, "0 #0000g0\n", 1},
    {"three fields", stops, "0 1 2\n", 1},
    {"byte 256", stops, "0 1 2 256\n", 1},
    {"'#' does not start a comment", stops, "# a title\n0 #000000\n", 1},
    {"no stops", stops, "; only a comment\n\n", 0},
    {"too many stops", stops, repeated("0.5 #102030\n", 65537), 65537},
};

TEST(GradientFiles, RefusalsNameTheLine) {
    for (const auto& c : badFiles) {
        // Starts from a gradient with a known name, so a reader that writes its result before it
        // has finished checking is caught by the name test below.
        Gradient gradient = Gradient::throughStops("before", {{0.0, {1.0f, 1.0f, 1.0f}}});
        std::string error;
        EXPECT_FALSE(parseGradient(c.text, c.format, "bad", gradient, error)) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
        EXPECT_EQ(gradient.name(), "before") << c.what << ": the gradient is left as it was";
        // rfind with a start of 0 can match only at the beginning, so it tests for a prefix.
        // Faults of the whole text must still give a message, but one that does not open with
        // "line ".
        if (c.line > 0)
            EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
                << c.what << ": " << error;
        else
            EXPECT_FALSE(error.empty() || error.rfind("line ", 0) == 0) << c.what << ": " << error;
    }
}

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it. Binary mode keeps each '\n' a single byte on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(GradientFiles, ReadingNamesTheGradientAfterTheFileAndLabelsErrors) {
    const ScratchDir dir;
    const std::string good = dir.path() + "/glow.gradient";
    writeFile(good, "0 #000000\n0.5 #ffffff\n");
    Gradient gradient;
    std::string error;
    ASSERT_TRUE(readGradientFile(good, gradient, error)) << error;
    EXPECT_EQ(gradient.name(), "glow");
    expectBytesAt(gradient, 0.5, {255, 255, 255});

    const std::string badLine = dir.path() + "/bad.ggr";
    writeFile(badLine, "GIMP Gradient\nName: x\nthree\n");
    const std::string noStops = dir.path() + "/empty.gradient";
    writeFile(noStops, "; nothing\n");
    // A directory with a palette's extension: the path exists, yet there is no text to read. Only
    // the path is expected at the front of the message, as the rest is left open.
    const std::string folder = dir.path() + "/folder.gpl";
    std::filesystem::create_directory(folder);
    const struct {
        std::string path, prefix;
    } cases[] = {
        {badLine, badLine + ":3: the segment count"},
        {noStops, noStops + ": no stops"},
        {dir.path() + "/missing.ggr", dir.path() + "/missing.ggr: cannot read: "},
        {folder, folder + ": "},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(readGradientFile(c.path, gradient, error)) << c.path;
        // The same error string serves all the cases, so each read has to replace the last
        // message; one appended to it would no longer begin with this path.
        EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

const std::filesystem::path gimpPalettes = "/usr/share/gimp/2.0/palettes";

TEST(GimpPaletteFiles, EveryFileOfGimpParses) {
    if (!std::filesystem::is_directory(gimpPalettes))
        GTEST_SKIP() << gimpPalettes << " is absent (Debian's gimp-data has it)";
    int files = 0;
    // Looks only at the folder itself, where the gradient test also goes into subfolders.
    for (const auto& item : std::filesystem::directory_iterator(gimpPalettes)) {
        if (item.path().extension() != ".gpl")
            continue;
        ++files;
        Gradient gradient;
        std::string error;
        EXPECT_TRUE(readGradientFile(item.path().string(), gradient, error)) << error;
    }
    // Guards against passing on a folder that has no palettes in it.
    EXPECT_GT(files, 0);
}

TEST(GimpPaletteFiles, CoolColoursLieAtEighths) {
    const std::filesystem::path path = gimpPalettes / "Cool_Colors.gpl";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is absent (Debian's gimp-data has it)";
    // The file's eight colour lines, in order.
    const Bytes colours[] = {{17, 42, 198}, {83, 155, 226}, {22, 16, 102}, {64, 35, 76},
                             {7, 63, 147},  {44, 108, 204}, {38, 81, 33},  {4, 66, 44}};
    Gradient gradient;
    std::string error;
    ASSERT_TRUE(readGradientFile(path.string(), gradient, error)) << error;
    // The table has 4096 entries, so k / 8 is entry 512 * k exactly and each colour is read at its
    // own stop, with no blending from its neighbours.
    for (int k = 0; k < 8; ++k)
        expectBytesAt(gradient, k / 8.0, colours[k]);
}

TEST(LoadGradient, BuiltinNameFirstThenFile) {
    const ScratchDir dir;
    Gradient gradient;
    std::string error;
    // Taken from the list itself, so the test does not depend on what the built-in gradients are
    // called.
    const std::string first = builtinGradientNames().front();
    ASSERT_TRUE(loadGradient(first, gradient, error)) << error;
    EXPECT_EQ(gradient.name(), first);

    const std::string path = dir.path() + "/mine.gradient";
    // A single stop makes the whole gradient one colour, so the check at 0.6 holds although the
    // stop is at 0.
    writeFile(path, "0 10 20 30\n");
    ASSERT_TRUE(loadGradient(path, gradient, error)) << error;
    EXPECT_EQ(gradient.name(), "mine");
    expectBytesAt(gradient, 0.6, {10, 20, 30});

    // A name that is not built in is tried as a path, so the refusal speaks of a file that cannot
    // be read. It relies on no file of this name in the working directory.
    EXPECT_FALSE(loadGradient("no-such-gradient", gradient, error));
    EXPECT_EQ(error.rfind("no-such-gradient: cannot read: ", 0), 0u) << error;
}

} // namespace
