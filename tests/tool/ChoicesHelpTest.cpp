// The renderer's help names the colourings and gradient formats their tables hold, in their words and order.
#include "fractal/colouring/ChoicesText.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t descriptionColumn = 25;

// The description of `option` ("--colouring=NAME") as the help lays it
// out, a line each.
std::vector<std::string> descriptionOf(const std::string& option) {
    std::istringstream help(usageText());
    std::vector<std::string> lines;
    const std::string head = "      " + option;
    for (std::string line; std::getline(help, line);) {
        const bool continued = !lines.empty() && line.size() > descriptionColumn &&
                               line.find_first_not_of(' ') == descriptionColumn;
        if (line.rfind(head + " ", 0) == 0 || continued)
            lines.push_back(line.substr(descriptionColumn));
        else if (!lines.empty())
            break;
    }
    return lines;
}

// Words as far as `width` columns allow, a line broken only between words.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::istringstream words(text);
    std::vector<std::string> lines;
    for (std::string word; words >> word;) {
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

// The text's words, one space between.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " ") + line;
    return text;
}

// The help's lines run to column 74 at most for these two, which the
// words of the tables fill as they come.
TEST(ChoicesHelp, TheHelpListsWhatTheTablesHold) {
    const struct {
        const char* option;
        std::string choices;
    } cases[] = {
        {"--colouring=NAME", colouringChoices()},
        {"--gradient=G", gradientChoices()},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = descriptionOf(c.option);
        ASSERT_FALSE(lines.empty()) << c.option << " is not in the help";
        EXPECT_EQ(joined(lines), c.choices) << c.option;
        EXPECT_EQ(lines, wrapped(c.choices, 74 - descriptionColumn)) << c.option;
    }
}

} // namespace
