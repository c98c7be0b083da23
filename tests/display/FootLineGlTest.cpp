// The line at the foot of the real window: what Page Up and Page Down chose, and a deep view's preparation while the window has nothing new to show.
#include "app/Glut.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class FootLine : public testing::Test {
protected:
    // No render runs here: the picture stays the black one painted.
    void SetUp() override {
        testwindow::reset();
        testwindow::paintSurface(v.transition.frontSurface, 0, 0, 0, 255);
    }
    void TearDown() override { testwindow::reset(); }

    // The line's box is three quarters white over the black picture.
    bool boxShown() {
        int width = 0, height = 0;
        const std::vector<uint8_t> frame = testwindow::drawAndRead(width, height);
        const testwindow::Rgb corner = testwindow::pixelAt(frame, width, 4, height - 4);
        return std::min({corner.r, corner.g, corner.b}) >= 180;
    }

    FractalViewer& v = testwindow::viewer();
};

// From the start (mode 5, palette 1), press after press through the key
// callback: each names the mode by the number --mode takes, and the palette.
TEST_F(FootLine, PageUpAndPageDownNameTheModeAndPaletteInUse) {
    const struct {
        int key;
        const char* says;
    } presses[] = {
        {GLUT_KEY_PAGE_UP, "colouring mode 6 (count, evens by 32), palette HSV"},
        {GLUT_KEY_PAGE_UP, "colouring mode 7 (distance estimate), palette HSV"},
        {GLUT_KEY_PAGE_DOWN, "colouring mode 7 (distance estimate), palette RGB"},
        {GLUT_KEY_PAGE_UP, "colouring mode 0 (flat), palette RGB"},
        {GLUT_KEY_PAGE_DOWN, "colouring mode 0 (flat), palette grey"},
    };
    ASSERT_FALSE(boxShown());
    for (const auto& press : presses) {
        SCOPED_TRACE(press.says);
        onSpecial(press.key, 0, 0);
        EXPECT_EQ(v.footLine(), press.says);
        EXPECT_TRUE(boxShown());
    }
    // A few seconds later the picture is whole again.
    fakeclock::advance(4100);
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(v.footLine(), "");
}

// Black glyph pixels over a white picture in the box at the foot: in its
// top 13 rows, where only a first of two rows of text reaches, and in its
// lower half.
std::pair<int, int> glyphPixelsAtTopAndBottom() {
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = testwindow::drawAndRead(width, height);
    const int top = height - 36;
    std::pair<int, int> count{0, 0};
    for (int y = top; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (testwindow::pixelAt(frame, width, x, y).r < 60) {
                count.first += y < top + 13;
                count.second += y >= top + 18;
            }
    return count;
}

// Where the line is too wide for the window it takes a second row of text
// within the same box; where it fits, one row in the middle.
TEST_F(FootLine, ALineTooWideForTheWindowTakesTwoRows) {
    testwindow::paintSurface(v.transition.frontSurface, 255, 255, 255, 255);
    onSpecial(GLUT_KEY_PAGE_UP, 0, 0);
    const std::pair<int, int> wide = glyphPixelsAtTopAndBottom();
    EXPECT_EQ(wide.first, 0);
    EXPECT_GT(wide.second, 100);
    testwindow::resizeTo(320, 240);
    const std::pair<int, int> narrow = glyphPixelsAtTopAndBottom();
    EXPECT_GT(narrow.first, 100);
    EXPECT_GT(narrow.second, 100);
}

// A view far below the switch, inside the main cardioid, so that its
// reference orbit runs to the limit: a million iterations at some 3,600
// bits take seconds.
PreciseView slowToPrepare() {
    PreciseView deep;
    deep.centerX = "-0.1";
    deep.centerY = "0.05";
    deep.viewWidth.clear();
    deep.zoom = "1e1086";
    deep.fixedIterations = 1000000;
    return deep;
}

// Opened at such a view the window is black. A quarter of a second on, and
// for as long as the orbit takes, the foot says how far it has come.
TEST_F(FootLine, ADeepViewsPreparationIsShownWhileItLasts) {
    v.openAt(slowToPrepare());
    ASSERT_EQ(v.engine().preparation(), Preparation::underWay);
    testwindow::displayFrame();
    EXPECT_EQ(v.footLine(), "") << "a quick preparation must not flicker";
    fakeclock::advance(300);
    EXPECT_TRUE(boxShown());
    const std::string said = v.footLine();
    const std::string prefix = "computing the reference orbit, ";
    const bool percent = said.size() > prefix.size() + 1 &&
                         said.compare(0, prefix.size(), prefix) == 0 && said.back() == '%' &&
                         said.find_first_not_of("0123456789", prefix.size()) == said.size() - 1;
    EXPECT_TRUE(percent) << said;
    ASSERT_EQ(v.engine().preparation(), Preparation::underWay) << "the view prepared too fast";
}

// A view the deep engine cannot draw stays black, and the foot says why for
// as long as it is shown.
TEST_F(FootLine, AViewThatCannotBePreparedSaysWhy) {
    PreciseView tooDeep;
    tooDeep.viewWidth.clear();
    tooDeep.zoom = "1e100001";
    v.openAt(tooDeep);
    ASSERT_TRUE(v.engine().awaitPreparation(60.0));
    fakeclock::advance(10000);
    EXPECT_EQ(v.footLine(),
              std::string("cannot draw this view: ") + preparationText(Preparation::tooDeep));
    EXPECT_TRUE(boxShown());
}

} // namespace
