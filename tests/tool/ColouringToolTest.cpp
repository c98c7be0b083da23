// fractal-render with the colouring stage: its options, the View text that makes a picture again, and bad gradients.
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words of a View text, without the program's name, as a POSIX shell
// splits them: single quotes keep what they hold, spaces included.
std::vector<std::string> viewWords(const std::string& view) {
    std::vector<std::string> words;
    std::string word;
    // A small state machine, traced on 'it'\''s two': the first quote opens, "it" is kept, the
    // second closes, the backslash takes the next quote as a plain character, the quotes open
    // again for "s two" and close, which leaves the single word it's two. None of these steps ends
    // the word, since inWord stays set throughout.
    bool inWord = false, quoted = false, escaped = false;
    for (char c : view) {
        // The order of the branches carries the shell's rules: an escaped character is taken
        // whatever it is, and a backslash between quotes stays itself because the quoted branch
        // comes before the one for backslashes.
        if (escaped) {
            word += c;
            escaped = false;
        } else if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            // The quote alone starts a word, so '' gives an empty word rather than none.
            quoted = inWord = true;
        } else if (c == ' ') {
            // A run of spaces, or one at the start, adds no empty words.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\\') {
            escaped = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to push it.
    if (inWord)
        words.push_back(word);
    // The text must hold at least one word. The program's name goes because runTool takes only the
    // arguments.
    words.erase(words.begin()); // fractal-render
    return words;
}

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the tool is started on it.
    std::ofstream(path, std::ios::binary) << text;
}

// Renders each style, splits the View text found in the PNG into arguments, renders from those
// alone and compares both the pixels and the new View text with the first.
TEST(ColouringTool, TheViewTextMakesTheSamePictureAgain) {
    OutputDir dir;
    const std::string first = dir.path("first.png"), again = dir.path("again.png");
    // The apostrophe and the spaces make the View text quote this path, and viewWords has to undo
    // that.
    const std::string gradient = dir.path("it's two colours.gradient");
    writeFile(gradient, "0 #102040\n0.5 #f0c080\n");
    // The last case needs its centre digit for digit: at zoom 1e20 the view is far narrower than
    // the gap of about 1e-16 between neighbouring doubles near 0.74, so a centre rounded to a
    // double would show another place.
    const std::vector<std::vector<std::string>> cases = {
        {"--colouring=smooth"},
        {"--colouring=relief", "--light=30,60", "--gradient=ember", "--interior=#204060"},
        {"--colouring=distance", "--stretch=linear", "--density=0.01", "--offset=0.25",
         "--gradient=" + gradient},
        {"--colouring=phase", "--zoom=1e20", "--center-x=-0.743643887037158704752191506114774",
         "--center-y=0.131825904205311970493132056385139"},
    };
    for (const std::vector<std::string>& options : cases) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--width=96", "--height=64", "--output=" + first});
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        const RenderedPng picture = readRenderedPng(first);
        ASSERT_TRUE(picture.ok);
        const RenderedPngText* view = picture.text("View");
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->text.find("--colouring="), std::string::npos) << view->text;
        std::vector<std::string> remake = viewWords(view->text);
        // The output differs between the two runs, so the texts can agree below only if the View
        // text does not name the file.
        remake.push_back("--output=" + again);
        const ToolRun second = runTool(remake);
        ASSERT_EQ(second.exitStatus, 0) << second.standardError;
        const RenderedPng remade = readRenderedPng(again);
        EXPECT_EQ(remade.rgb, picture.rgb) << view->text;
        ASSERT_NE(remade.text("View"), nullptr);
        EXPECT_EQ(remade.text("View")->text, view->text);
    }
}

TEST(ColouringTool, APaletteModesNameIsItsMode) {
    OutputDir dir;
    const ToolRun byName = runTool(
        {"--colouring=parity", "--width=64", "--height=64", "--output=" + dir.path("a.png")});
    const ToolRun byNumber =
        runTool({"--mode=1", "--width=64", "--height=64", "--output=" + dir.path("b.png")});
    ASSERT_EQ(byName.exitStatus, 0) << byName.standardError;
    ASSERT_EQ(byNumber.exitStatus, 0) << byNumber.standardError;
    const RenderedPng a = readRenderedPng(dir.path("a.png")),
                      b = readRenderedPng(dir.path("b.png"));
    EXPECT_EQ(a.rgb, b.rgb);
    ASSERT_NE(a.text("View"), nullptr);
    // Asked for by name, the palette mode is still told in the View text without a --colouring
    // option.
    EXPECT_EQ(a.text("View")->text.find("--colouring"), std::string::npos);
}

TEST(ColouringTool, LocationFilesCarryTheStyle) {
    OutputDir dir;
    const std::string location = dir.path("styled.txt");
    // The style lines stand beside the place in one file; the runs below use it as it is, spelled
    // out as options, and with one option set over it.
    writeFile(location, "real = -0.75\nimag = 0.1\nzoom = 20\ncolouring = relief\n"
                        "gradient = ocean\nlight = 200,30\n");
    const ToolRun fromFile = runTool({"--location=" + location, "--width=64", "--height=64",
                                      "--output=" + dir.path("file.png")});
    const ToolRun given =
        runTool({"--center-x=-0.75", "--center-y=0.1", "--zoom=20", "--colouring=relief",
                 "--gradient=ocean", "--light=200,30", "--width=64", "--height=64",
                 "--output=" + dir.path("given.png")});
    // The command line overrides the file field by field.
    const ToolRun overridden = runTool({"--location=" + location, "--light=20,30", "--width=64",
                                        "--height=64", "--output=" + dir.path("other.png")});
    // A mode on the command line stands over the file's colouring.
    const ToolRun moded = runTool({"--location=" + location, "--mode=3", "--width=64",
                                   "--height=64", "--output=" + dir.path("moded.png")});
    const ToolRun plain =
        runTool({"--center-x=-0.75", "--center-y=0.1", "--zoom=20", "--mode=3", "--width=64",
                 "--height=64", "--output=" + dir.path("plain.png")});
    ASSERT_EQ(moded.exitStatus, 0) << moded.standardError;
    ASSERT_EQ(plain.exitStatus, 0) << plain.standardError;
    // The file's gradient and light must leave no trace either, since the plain run was given
    // neither.
    EXPECT_EQ(readRenderedPng(dir.path("moded.png")).rgb,
              readRenderedPng(dir.path("plain.png")).rgb);
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.standardError;
    ASSERT_EQ(given.exitStatus, 0) << given.standardError;
    ASSERT_EQ(overridden.exitStatus, 0) << overridden.standardError;
    const RenderedPng a = readRenderedPng(dir.path("file.png"));
    EXPECT_EQ(a.rgb, readRenderedPng(dir.path("given.png")).rgb);
    const RenderedPng other = readRenderedPng(dir.path("other.png"));
    // Without this, a --light that was ignored would go unnoticed: 20 in place of the file's 200
    // has to change pixels.
    EXPECT_NE(a.rgb, other.rgb);
    ASSERT_NE(other.text("View"), nullptr);
    // The gradient can only have come from the file, so overriding the light kept the other
    // fields. The stretch was set nowhere, so the View text spells out values left at their
    // default too.
    EXPECT_NE(other.text("View")->text.find("--gradient=ocean --stretch=log"), std::string::npos)
        << other.text("View")->text;
}

// A bad gradient, colouring or style value: one line naming the fault (the
// file and its line for a file), status 2, and no output.
TEST(ColouringTool, BadStylesAreRefusedBeforeAnyOutput) {
    OutputDir dir;
    const std::string badGgr = dir.path("bad.ggr"), badStops = dir.path("bad.gradient");
    writeFile(badGgr, "GIMP Gradient\nName: broken\n1\n0 0.5 1 0 0 0 1 1 1 1 1 9 0\n");
    writeFile(badStops, "0 #000000\n0.5 #12345\n");
    // The arguments of one refused run, and a piece of text its message must contain.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // The last case has no bad value: its style is valid, and it is the index dump beside it that
    // is refused.
    const std::vector<Case> cases = {
        {{"--colouring=smooth", "--gradient=" + badGgr}, badGgr + ":4:"},
        {{"--colouring=smooth", "--gradient=" + badStops}, badStops + ":2:"},
        {{"--colouring=smooth", "--gradient=" + dir.path("missing.ggr")}, "missing.ggr"},
        {{"--colouring=sparkle"}, "--colouring: 'sparkle'"},
        {{"--colouring=smooth", "--density=-1"}, "--density: '-1'"},
        {{"--colouring=smooth", "--light=10,95"}, "--light: '10,95'"},
        {{"--colouring=smooth", "--interior=red"}, "--interior: 'red'"},
        {{"--colouring=smooth", "--stretch=cubic"}, "--stretch: 'cubic'"},
        {{"--colouring=smooth", "--indexes=" + dir.path("i.bin")}, "--indexes"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--output=" + dir.path("out.png"));
        const ToolRun run = runTool(args);
        // The checks in this loop do not stop the test, so one failing case still lets the others
        // run.
        EXPECT_EQ(run.exitStatus, 2) << c.said;
        EXPECT_NE(run.standardError.find(c.said), std::string::npos) << run.standardError;
        // Exactly one newline means one complete line, with no usage text after it.
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
            << run.standardError;
        // The directory holds the two gradient files from the start, so the check looks for the
        // picture by name instead of expecting an empty directory.
        const std::vector<std::string> left = dir.entries();
        EXPECT_EQ(std::count(left.begin(), left.end(), "out.png"), 0) << c.said;
    }
}

} // namespace
