// The help overlay's layout apart from any window: within its cells, every
// word of what it shows kept whole and in order, all of it where there is
// room, and an honest count of what it leaves out where there is not.
#include "display/HelpLayout.h"
#include "display/HelpText.h"
#include "fractal/ColourNames.h"
#include "fractal/Evaluator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

const std::string title = "Controls (h or F1 closes)";

// The page cell by cell; false when two lines share a cell or one leaves
// the page's bounds.
bool paint(const HelpPage& page, std::vector<std::string>& cells) {
    cells.assign(static_cast<std::size_t>(page.rows),
                 std::string(static_cast<std::size_t>(page.columns), '\0'));
    for (const PlacedLine& line : page.lines) {
        if (line.row < 0 || line.row >= page.rows || line.column < 0 ||
            line.column + static_cast<int>(line.text.size()) > page.columns)
            return false;
        std::string& row = cells[static_cast<std::size_t>(line.row)];
        for (std::size_t k = 0; k < line.text.size(); ++k) {
            char& cell = row[static_cast<std::size_t>(line.column) + k];
            if (cell != '\0')
                return false;
            cell = line.text[k];
        }
    }
    return true;
}

// The page's text read column of controls by column of controls, then the
// line that counts what is left out, if any.
struct Reading {
    std::vector<std::string> words;
    std::string more;
};
Reading read(const HelpPage& page) {
    std::vector<PlacedLine> lines = page.lines;
    Reading reading;
    if (!lines.empty() && lines.back().text.find(" more: ") != std::string::npos) {
        reading.more = lines.back().text;
        lines.pop_back();
    }
    std::stable_sort(lines.begin(), lines.end(), [](const PlacedLine& a, const PlacedLine& b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
    for (const PlacedLine& line : lines)
        for (const std::string& w : words(line.text))
            reading.words.push_back(w);
    return reading;
}

// The words the title and the first `shown` controls make, in order.
std::vector<std::string> expectedWords(std::size_t shown) {
    std::vector<std::string> expected = words(title);
    for (std::size_t k = 0; k < shown; ++k)
        for (const std::string& part : {std::string(helpLines[k].input), helpAction(helpLines[k])})
            for (const std::string& w : words(part))
                expected.push_back(w);
    return expected;
}

struct Room {
    int columns, rows;
};

TEST(HelpLayout, EveryPageKeepsToItsRoomAndItsWords) {
    const Room rooms[] = {{8, 40},  {12, 12}, {34, 12}, {35, 15},  {45, 17}, {59, 28},
                          {74, 23}, {93, 17}, {95, 43}, {123, 73}, {200, 6}};
    for (const Room room : rooms) {
        SCOPED_TRACE(testing::Message() << room.columns << " x " << room.rows);
        const HelpPage page = layOutHelp(room.columns, room.rows);
        ASSERT_FALSE(page.lines.empty());
        EXPECT_LE(page.columns, room.columns);
        EXPECT_LE(page.rows, room.rows);
        std::vector<std::string> cells;
        EXPECT_TRUE(paint(page, cells)) << "lines overlap or leave the page";
        // Narrower pages cut the longest words.
        if (room.columns < 30)
            continue;
        const Reading reading = read(page);
        EXPECT_EQ(reading.words, expectedWords(page.controlsShown));
        if (page.controlsShown < helpLineCount)
            EXPECT_EQ(reading.more, std::to_string(helpLineCount - page.controlsShown) +
                                        " more: fractal-viewer --help");
        else
            EXPECT_EQ(reading.more, "");
    }
}

TEST(HelpLayout, NoRoomForTheTitleGivesAnEmptyPage) {
    for (const Room room : {Room{0, 40}, Room{7, 40}, Room{60, 0}, Room{-5, -5}, Room{10, 2}}) {
        SCOPED_TRACE(testing::Message() << room.columns << " x " << room.rows);
        EXPECT_TRUE(layOutHelp(room.columns, room.rows).lines.empty());
    }
}

// 800 x 600 and larger show every control, with the panel too; shorter
// windows wide enough for two columns use them.
TEST(HelpLayout, WindowsFromTheStartSizeUpShowEveryControl) {
    const struct {
        int width, height, top;
        bool twoColumns;
    } windows[] = {
        {800, 600, 0, false}, {800, 600, 139, false}, {1024, 1024, 0, false},
        {640, 480, 0, false}, {1024, 400, 0, true},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << " x " << w.height << " below " << w.top);
        const HelpBox box = placeHelp(w.width, w.top, w.height - 36);
        EXPECT_EQ(box.page.controlsShown, helpLineCount);
        bool second = false;
        for (const PlacedLine& line : box.page.lines)
            second = second || line.column > 0;
        EXPECT_EQ(second, w.twoColumns);
    }
}

TEST(HelpLayout, TheSmallestWindowsShowTheFirstControls) {
    for (const auto& [width, height] : {std::pair{320, 240}, {400, 300}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const HelpBox box = placeHelp(width, 0, height - 36);
        EXPECT_GE(box.page.controlsShown, 5u); // the mouse, the arrows and Home
        EXPECT_LT(box.page.controlsShown, helpLineCount);
        EXPECT_GE(box.left, 10);
        EXPECT_LE(box.left + box.width, width - 10);
        EXPECT_LE(box.top + box.height, height - 36 - 10);
    }
}

TEST(HelpText, NamesTheColouringModesAndPalettesAsTheViewerDoes) {
    std::string actions;
    for (std::size_t k = 0; k < helpLineCount; ++k)
        actions += helpAction(helpLines[k]) + "\n";
    std::string list;
    for (int mode = 0; mode < colourModeCount; ++mode)
        list += std::string(mode ? " / " : "") + colourModeName(mode);
    EXPECT_NE(actions.find("next colouring mode: " + list + "\n"), std::string::npos) << actions;
    EXPECT_NE(actions.find("next palette: grey / HSV / RGB\n"), std::string::npos) << actions;
}

} // namespace
