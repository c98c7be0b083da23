// The statistics panel read back from the window: a translucent white box
// with black text in the top-left corner, whatever the window size.
#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

using testwindow::Rgb;

namespace {

constexpr int grey = 64;
// White at a quarter opacity over grey: 0.25 * 255 + 0.75 * 64 = 111.75.
constexpr int boxGrey = 112;

class Panel : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        testwindow::paintSurface(v.transition.frontSurface, grey, grey, grey, 255);
        v.scan.renderDone = true; // keep the renderer from painting over the test image
    }
    void TearDown() override { testwindow::reset(); }

    std::vector<uint8_t> frame(bool showStats) {
        testwindow::viewer().showStats = showStats;
        return testwindow::drawAndRead(width, height);
    }
    Rgb at(const std::vector<uint8_t>& f, int x, int y) const {
        return testwindow::pixelAt(f, width, x, y);
    }
    int width = 0, height = 0;
};

bool isBlack(Rgb p) { return p.r == 0 && p.g == 0 && p.b == 0; }

TEST_F(Panel, BoxBrightensOnlyTheTopLeftCornerWhateverTheWindowSize) {
    for (auto [w, h] : {std::pair{800, 600}, {400, 300}, {1024, 1024}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        testwindow::resizeTo(w, h);
        const auto off = frame(false);
        const auto on = frame(true);
        ASSERT_EQ(width, w);
        // Inside the box, clear of the text.
        for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {250, 80}, {5, 99}, {299, 99}}) {
            EXPECT_EQ(at(off, x, y).r, grey);
            EXPECT_NEAR(at(on, x, y).r, boxGrey, 1) << x << ", " << y;
            EXPECT_NEAR(at(on, x, y).b, boxGrey, 1) << x << ", " << y;
        }
        // Just outside it: unchanged.
        for (auto [x, y] : {std::pair{300, 0}, {300, 99}, {0, 100}, {299, 100}, {w - 1, h - 1}}) {
            EXPECT_EQ(at(on, x, y).r, grey) << x << ", " << y;
            EXPECT_EQ(at(on, x, y).g, grey) << x << ", " << y;
        }
    }
}

// Where black text lies in a band of rows.
struct Extent {
    int pixels = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

TEST_F(Panel, TextIsBlackAndStartsAtTheLeftMargin) {
    const auto off = frame(false);
    const auto on = frame(true);
    auto extent = [&](int top, int bottom) {
        Extent e;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                if (!isBlack(at(on, x, y)))
                    continue;
                ++e.pixels;
                e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
            }
        return e;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_FALSE(isBlack(at(off, x, y)));
    // The first three lines of 8 x 13 glyphs from x = 20, baselines at 13,
    // 26 and 39; the widest, "0.00 elapsed render", has 19 glyphs.
    const Extent first = extent(0, 39 + 4);
    EXPECT_GT(first.pixels, 100);
    EXPECT_GE(first.minX, 20);
    EXPECT_LT(first.minX, 28);
    EXPECT_GT(first.maxX, 20 + 18 * 8);
    EXPECT_LT(first.maxX, 20 + 19 * 8);
    EXPECT_GE(first.minY, 0);
    EXPECT_GT(first.maxY, 26 + 3);
    // Four more in words, on the same baselines on to 91, inside the box.
    const Extent notes = extent(39 + 4, height);
    EXPECT_GT(notes.pixels, 100);
    EXPECT_GE(notes.minX, 20);
    EXPECT_LT(notes.minX, 28);
    EXPECT_LT(notes.maxX, 300);
    EXPECT_GT(notes.maxY, 78 + 3);
    EXPECT_LE(notes.maxY, 91 + 3);
    // The surfaces of the next frame are drawn textured again.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// Below the switch the deep engine's line follows the others, and the box
// grows by one line to hold it.
TEST_F(Panel, ADeepViewsBoxGrowsByItsEngineLine) {
    FractalViewer& v = testwindow::viewer();
    PreciseView deep;
    deep.centerX = "-1.7685";
    deep.centerY = "0.0012";
    deep.viewWidth.clear();
    deep.zoom = "1e14";
    v.openAt(deep);
    ASSERT_TRUE(v.view.deep());
    testwindow::paintSurface(v.transition.frontSurface, grey, grey, grey, 255);
    v.scan.renderDone = true;
    const auto on = frame(true);
    for (auto [x, y] : {std::pair{5, 100}, {250, 110}, {299, 112}})
        EXPECT_NEAR(at(on, x, y).r, boxGrey, 1) << x << ", " << y;
    for (auto [x, y] : {std::pair{5, 113}, {299, 113}, {300, 50}})
        EXPECT_EQ(at(on, x, y).r, grey) << x << ", " << y;
    int lastTextRow = -1;
    for (int y = 92; y < 113; ++y)
        for (int x = 20; x < 300; ++x)
            if (isBlack(at(on, x, y)))
                lastTextRow = y;
    // The fifth of our lines has its baseline at 104.
    EXPECT_GT(lastTextRow, 100);
    EXPECT_LE(lastTextRow, 104 + 3);
}

} // namespace
