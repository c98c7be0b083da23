// The help overlay read back from the window: one box inside the window with
// a margin, below the panel and above the foot line, its text clear of the
// box's edges and where the layout put it, at every window size.
#include "display/HelpLayout.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using testwindow::Rgb;

namespace {

constexpr int grey = 64;
// White at three-quarters opacity over grey: 0.75 * 255 + 0.25 * 64 = 207.25.
constexpr int boxGrey = 207;
// What the box keeps clear: of the window's edges, the panel and the line
// at the foot (its box is 36 pixels high); of its own edges, the text.
constexpr int margin = 10;
constexpr int footHeight = 36;
constexpr int textClearance = 8;
constexpr int panelWidth = 300;

// Inclusive pixel bounds; empty while right < left.
struct Bounds {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    void take(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    bool empty() const { return right < left; }
};

bool isBlack(Rgb p) { return p.r == 0 && p.g == 0 && p.b == 0; }
bool isBox(Rgb p) {
    return std::abs(p.r - boxGrey) <= 1 && std::abs(p.g - boxGrey) <= 1 &&
           std::abs(p.b - boxGrey) <= 1;
}

class HelpOverlay : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        testwindow::paintSurface(v.transition.frontSurface, grey, grey, grey, 255);
        v.scan.renderDone = true; // keep the renderer from painting over the test image
    }
    void TearDown() override {
        testwindow::viewer().showHelp = false;
        testwindow::reset();
    }

    std::vector<uint8_t> frame(bool help) {
        testwindow::viewer().showHelp = help;
        return testwindow::drawAndRead(width, height);
    }
    Rgb at(const std::vector<uint8_t>& f, int x, int y) const {
        return testwindow::pixelAt(f, width, x, y);
    }
    int width = 0, height = 0;
};

struct WindowCase {
    int width, height;
    bool stats;
};

const WindowCase windows[] = {
    {320, 240, false},   {320, 240, true},   {400, 300, false}, {400, 300, true},
    {640, 480, true},    {800, 300, false},  {800, 600, false}, {800, 600, true},
    {1024, 1024, false}, {1024, 1024, true},
};

TEST_F(HelpOverlay, FitsEveryWindowWithAMarginAndKeepsItsTextOffTheBoxEdges) {
    FractalViewer& v = testwindow::viewer();
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << (c.stats ? " with the panel" : ""));
        testwindow::resizeTo(c.width, c.height);
        v.showStats = c.stats;
        const auto without = frame(false);
        const auto with = frame(true);
        ASSERT_EQ(width, c.width);
        // The panel's numbers may change from one frame to the next.
        const int top = c.stats ? v.panelHeight() : 0;
        Bounds box, text;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x < panelWidth && y < top)
                    continue;
                const Rgb a = at(without, x, y), b = at(with, x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b)
                    box.take(x, y);
                if (isBlack(b) && !isBlack(a))
                    text.take(x, y);
            }
        ASSERT_FALSE(box.empty());
        ASSERT_FALSE(text.empty());
        EXPECT_GE(box.left, margin);
        EXPECT_LE(box.right, width - 1 - margin);
        EXPECT_GE(box.top, top + margin);
        EXPECT_LE(box.bottom, height - footHeight - 1 - margin);
        // One box: every pixel in it is the box's colour or text.
        int strays = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                strays += !isBox(at(with, x, y)) && !isBlack(at(with, x, y));
        EXPECT_EQ(strays, 0);
        EXPECT_GE(text.left - box.left, textClearance);
        EXPECT_GE(box.right - text.right, textClearance);
        EXPECT_GE(text.top - box.top, textClearance);
        EXPECT_GE(box.bottom - text.bottom, textClearance);
    }
}

// Each line's glyphs lie in the cells the layout gave it, and the cells it
// left empty stay empty: what fits is what is drawn.
TEST_F(HelpOverlay, DrawsEachLineInItsCells) {
    FractalViewer& v = testwindow::viewer();
    for (const WindowCase& c : {WindowCase{320, 240, false}, WindowCase{640, 480, true},
                                WindowCase{800, 300, false}, WindowCase{800, 600, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        testwindow::resizeTo(c.width, c.height);
        v.showStats = c.stats;
        const auto without = frame(false);
        const auto with = frame(true);
        const HelpBox box = placeHelp(width, c.stats ? v.panelHeight() : 0, height - footHeight);
        const int columns = box.page.columns, rows = box.page.rows;
        ASSERT_GT(rows, 0);
        std::string glyphs(static_cast<std::size_t>(columns * rows), ' ');
        for (const PlacedLine& line : box.page.lines)
            glyphs.replace(static_cast<std::size_t>(line.row * columns + line.column),
                           line.text.size(), line.text);
        std::vector<int> ink(glyphs.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!isBlack(at(with, x, y)) || isBlack(at(without, x, y)))
                    continue;
                const int column = (x - box.textLeft) / helpGlyphWidth;
                const int row = (y - box.textTop) / helpLineHeight;
                ASSERT_TRUE(x >= box.textLeft && y >= box.textTop && row < rows && column < columns)
                    << "ink outside the page at " << x << ", " << y;
                ++ink[static_cast<std::size_t>(row * columns + column)];
            }
        const std::size_t across = static_cast<std::size_t>(columns);
        for (std::size_t cell = 0; cell < glyphs.size(); ++cell)
            EXPECT_EQ(ink[cell] > 0, glyphs[cell] != ' ')
                << "'" << glyphs[cell] << "' at row " << cell / across << ", column "
                << cell % across;
    }
}

} // namespace
