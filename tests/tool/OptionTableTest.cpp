// The option table against everything read from it: the parser, --help, the viewer's options, the style keys and the fuzzer's dictionary.
#include "fractal/colouring/StyleText.h"
#include "tests/tool/ParsedOptions.h"
#include "tool/OptionTable.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string dashed(const OptionRow& row) { return std::string("--") + row.name; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The row's first line in --help: where its option stands, or npos.
std::size_t helpLineOf(const OptionRow& row, const std::vector<std::string>& help) {
    const std::string name =
        dashed(row) + (row.takesValue() ? std::string("=") + row.valueName : std::string());
    const std::string head =
        (row.letter ? std::string("  -") + row.letter + ", " : std::string(6, ' ')) + name + " ";
    for (std::size_t i = 0; i < help.size(); ++i)
        if (help[i].compare(0, head.size(), head) == 0)
            return i;
    return std::string::npos;
}

TEST(OptionTable, EveryRowHasOneNameOneSetterAndItsHelp) {
    std::set<std::string> names;
    std::set<char> letters;
    for (const OptionRow& row : optionTable()) {
        const std::string name = row.name;
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos);
        EXPECT_NE(name.front(), '-');
        EXPECT_TRUE(names.insert(name).second) << "two rows are named --" << name;
        if (row.letter) {
            EXPECT_TRUE(letters.insert(row.letter).second) << "-" << row.letter << " twice";
        }
        EXPECT_TRUE(row.valueName == nullptr || *row.valueName != '\0');
        EXPECT_FALSE(row.help.empty());
        EXPECT_NE((row.setView == nullptr), (row.setRequest == nullptr));
        EXPECT_EQ(findOption(name), &row);
    }
}

// Each option's lines in --help, whole, under its own heading: the
// sections' order is the table's order of them, and every line fits a
// terminal.
TEST(OptionTable, HelpShowsEveryRowWithAllItsLines) {
    const std::vector<std::string> help = linesOf(usageText());
    std::size_t previous = 0;
    HelpSection previousSection = HelpSection::view;
    for (const OptionRow& row : optionTable()) {
        SCOPED_TRACE(row.name);
        const std::size_t at = helpLineOf(row, help);
        ASSERT_NE(at, std::string::npos) << "--help has no line for " << dashed(row);
        const std::vector<std::string> own = linesOf(row.help);
        ASSERT_LE(at + own.size(), help.size());
        for (std::size_t k = 0; k < own.size(); ++k) {
            const std::string& line = help[at + k];
            EXPECT_EQ(line.substr(line.size() - own[k].size()), own[k]);
            if (k > 0) {
                EXPECT_EQ(line, std::string(25, ' ') + own[k]);
            }
        }
        if (row.section == previousSection) {
            EXPECT_GT(at, previous) << "not in the table's order within its section";
        } else {
            EXPECT_GT(row.section, previousSection) << "a section's rows lie apart in the table";
        }
        previous = at;
        previousSection = row.section;
    }
    for (const std::string& line : help)
        EXPECT_LE(line.size(), 79u) << line;
}

// What getopt is told of each row: whether it takes a value, in both
// spellings, and each refusal names the option first.
TEST(OptionTable, TheParserTakesEachRowAsItsValueSays) {
    for (const OptionRow& row : optionTable()) {
        SCOPED_TRACE(row.name);
        const std::string option = dashed(row);
        if (!row.takesValue()) {
            const Parsed p = parse({option + "=1"});
            EXPECT_EQ(p.outcome, ParseOutcome::error);
            EXPECT_EQ(p.error, "unknown option '" + option + "=1'");
            // Its setter runs without a value; a later check may refuse
            // what it asks for, but not its spelling.
            const Parsed alone = parse({option});
            EXPECT_EQ(alone.error.find("'" + option), std::string::npos) << alone.error;
            continue;
        }
        const Parsed missing = parse({option});
        EXPECT_EQ(missing.outcome, ParseOutcome::error);
        EXPECT_EQ(missing.error, "option '" + option + "' needs a value");
        // An empty value is no option's: each says so under its own name,
        // in either spelling.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{option + "="}, std::vector<std::string>{option, ""}}) {
            const Parsed p = parse(args);
            EXPECT_EQ(p.outcome, ParseOutcome::error);
            EXPECT_EQ(p.error.rfind(option + ": ", 0), 0u) << p.error;
        }
        if (row.letter) {
            const Parsed shortForm = parse({std::string("-") + row.letter, ""});
            EXPECT_EQ(shortForm.error, parse({option + "="}).error);
        }
    }
    EXPECT_EQ(parse({"-h"}).outcome, ParseOutcome::help);
}

// The viewer takes exactly the rows that set the view, and refuses a bad
// value in the renderer's words.
TEST(OptionTable, TheViewerTakesTheViewRowsInTheRenderersWords) {
    for (const OptionRow& row : optionTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ViewOptions::isViewOption(row.name), row.viewOption());
        if (!row.viewOption())
            continue;
        ViewOptions viewer;
        bool known = false;
        std::string error;
        EXPECT_FALSE(viewer.apply(row.name, "", known, error));
        EXPECT_TRUE(known);
        EXPECT_EQ(error, parse({dashed(row) + "="}).error);
    }
}

// Every key of the colour style is an option of the view, so that the View
// text, which writes the style by its keys, reads back in both programs.
TEST(OptionTable, EveryStyleKeyIsAViewOption) {
    for (const std::string& key : styleKeys()) {
        const OptionRow* row = findOption(key);
        ASSERT_NE(row, nullptr) << "no option is named --" << key;
        EXPECT_TRUE(row->viewOption()) << key;
        EXPECT_TRUE(row->takesValue()) << key;
    }
}

// The dictionary's "--" words: the fuzzer splices them into its inputs,
// so one missing leaves its option to chance and a stale one wastes runs.
std::set<std::string> dictionaryOptions() {
    std::ifstream in(FRACTAL_OPTIONS_DICTIONARY);
    std::set<std::string> words;
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos)
            continue;
        const std::string word = line.substr(open + 1, line.rfind('"') - open - 1);
        if (word.rfind("--", 0) == 0)
            words.insert(word);
    }
    return words;
}

TEST(OptionTable, TheFuzzerDictionaryHasEveryOptionAndNoOther) {
    const std::set<std::string> words = dictionaryOptions();
    ASSERT_FALSE(words.empty()) << "no options read from " << FRACTAL_OPTIONS_DICTIONARY;
    std::set<std::string> wanted;
    for (const OptionRow& row : optionTable())
        wanted.insert(dashed(row) + (row.takesValue() ? "=" : ""));
    for (const std::string& w : wanted)
        EXPECT_TRUE(words.count(w)) << "the dictionary lacks \"" << w << "\"";
    for (const std::string& w : words)
        EXPECT_TRUE(wanted.count(w)) << "the dictionary's \"" << w << "\" is no option";
}

} // namespace
