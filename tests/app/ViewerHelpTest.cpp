// The viewer's --help: every option it takes and no other, every control,
// the colouring modes and palettes by the names the window shows, in lines a
// terminal holds.
#include "app/ViewerHelp.h"
#include "display/HelpText.h"
#include "fractal/ColourNames.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "tests/app/ParsedArguments.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// The long option names a text mentions, without their dashes.
std::set<std::string> longOptionsIn(const std::string& text) {
    std::set<std::string> names;
    const auto nameChar = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        if (end >= text.size() || text[end] < 'a' || text[end] > 'z')
            continue;
        while (end < text.size() && nameChar(text[end]))
            ++end;
        names.insert(text.substr(at + 2, end - at - 2));
    }
    return names;
}

const std::set<std::string> viewersOwn = {"help", "fullscreen", "full-screen", "width", "height"};

TEST(ViewerHelp, FitsATerminal) {
    const std::string help = viewerHelpText();
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

// Each of the renderer's view options that the viewer takes is there, and
// each option it names is one the viewer takes, but for the placeholder and
// the mistyped examples of a refusal, which the viewer refuses indeed.
TEST(ViewerHelp, NamesTheOptionsTheViewerTakes) {
    const std::set<std::string> named = longOptionsIn(viewerHelpText());
    for (const std::string& name : longOptionsIn(usageText()))
        if (ViewOptions::isViewOption(name) || viewersOwn.count(name)) {
            EXPECT_TRUE(named.count(name)) << "--" << name << " is not in the help";
        }
    const std::set<std::string> examples = {"name", "zom", "no-such-option"};
    for (const std::string& name : named) {
        if (examples.count(name))
            EXPECT_FALSE(parse({"--" + name + "=5"}).ok) << "--" << name;
        else
            EXPECT_TRUE(ViewOptions::isViewOption(name) || viewersOwn.count(name))
                << "the help names --" << name << ", which the viewer refuses";
    }
}

TEST(ViewerHelp, ListsTheModesPalettesAndControlsByTheirNames) {
    const std::string help = viewerHelpText();
    for (int mode = 0; mode < colourModeCount; ++mode)
        EXPECT_NE(help.find("  " + std::to_string(mode) + "  " + colourModeName(mode) + "\n"),
                  std::string::npos)
            << colourModeName(mode);
    EXPECT_NE(help.find("0 grey, 1 HSV, 2 RGB"), std::string::npos);
    for (std::size_t k = 0; k < helpLineCount; ++k)
        EXPECT_NE(help.find("\n  " + std::string(helpLines[k].input) + " "), std::string::npos)
            << helpLines[k].input;
    // What a newcomer needs to read there.
    for (const char* words : {"--fullscreen", "--full-screen", "refused", "full screen"})
        EXPECT_NE(help.find(words), std::string::npos) << words;
}

} // namespace
