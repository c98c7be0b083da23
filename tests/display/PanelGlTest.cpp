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

TEST_F(Panel, TextIsBlackAndStartsAtTheLeftMargin) {
    const auto off = frame(false);
    const auto on = frame(true);
    int blackPixels = 0, minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ASSERT_FALSE(isBlack(at(off, x, y)));
            if (!isBlack(at(on, x, y)))
                continue;
            ++blackPixels;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(blackPixels, 100);
    // Three lines of 8 x 13 glyphs from x = 20, baselines at 13, 26 and 39;
    // the widest line, "0.00 elapsed render", has 19 glyphs.
    EXPECT_GE(minX, 20);
    EXPECT_LT(minX, 28);
    EXPECT_GT(maxX, 20 + 18 * 8);
    EXPECT_LT(maxX, 20 + 19 * 8);
    EXPECT_GE(minY, 0);
    EXPECT_LE(maxY, 39 + 3);
    EXPECT_GT(maxY, 26 + 3);
    // The surfaces of the next frame are drawn textured again.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

} // namespace
