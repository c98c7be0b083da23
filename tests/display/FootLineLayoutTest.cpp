// The line at the foot fitted to narrow windows: broken at spaces into two lines at most, cut only where no space helps.
#include "display/FootLineLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of texts and widths through fitFootLine and compares the whole list of lines that
// comes back, so a missing, extra or wrongly cut line fails its row, whose label the trace prints.
struct FitCase {
    const char* what;
    const char* text;
    int columns;
    std::vector<std::string> lines;
};

// With 8 columns the first line ends after "one two", 7 glyphs, and the second is filled to 8 as
// "three fo", cut inside a word because no third line follows.
const FitCase fitCases[] = {
    {"fits", "saved snap_800_x_600_1.png", 40, {"saved snap_800_x_600_1.png"}},
    {"fits exactly", "abc def", 7, {"abc def"}},
    {"broken at the last space that fits",
     "colouring mode 6 (count, evens by 32), palette HSV",
     35,
     {"colouring mode 6 (count, evens by", "32), palette HSV"}},
    {"a space just past the room", "abcd efgh", 4, {"abcd", "efgh"}},
    {"spaces at the break are dropped", "abc   def", 4, {"abc", "def"}},
    {"a word longer than a line is cut",
     "snapshot_with_a_long_name.png saved",
     10,
     {"snapshot_w", "ith_a_long"}},
    {"the rest past the second line is left out",
     "one two three four five",
     8,
     {"one two", "three fo"}},
    {"no room at all still shows a glyph a line", "ab cd", 0, {"a", "b"}},
    {"nothing to say", "", 20, {}},
};

TEST(FootLineLayout, EveryTextFitsItsWindow) {
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitFootLine(c.text, c.columns, 2), c.lines);
    }
}

} // namespace
