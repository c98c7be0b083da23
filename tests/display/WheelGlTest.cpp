// Wheel steps in the real window: the glide keeps the point under the pointer in place, a further step goes on from where the picture stands, and deep views come back digit for digit.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using testwindow::Rgb;

namespace {

// Red grows to the right and green downward, a quarter and an eighth of a
// level a texel: any shift or scale of the picture shows as a change of
// colour, and the filtering of neighbours as almost none.
void paintGradient(RenderSurface* s) {
    for (int row = 0; row < s->height; ++row)
        for (int column = 0; column < s->width; ++column) {
            unsigned char* p = s->pixels + row * s->rowBytes + column * 4;
            p[0] = static_cast<unsigned char>(column / 4);
            p[1] = static_cast<unsigned char>(row / 8 + 64);
            p[2] = 128;
            p[3] = 255;
        }
    testwindow::uploadSurface(s);
}

class Wheel : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        paintGradient(v.transition.frontSurface);
    }
    void TearDown() override { testwindow::reset(); }

    std::vector<uint8_t> frame() { return testwindow::drawAndRead(width, height); }

    // The largest difference of one channel between two frames.
    int largestChange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int largest = 0;
        for (std::size_t k = 0; k < a.size(); ++k)
            largest = std::max(largest, std::abs(static_cast<int>(a[k]) - b[k]));
        return largest;
    }

    FractalViewer& v = testwindow::viewer();
    int width = 0, height = 0;
};

void expectNear(Rgb got, Rgb want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

struct GlideCase {
    const char* what;
    int x, y;
    bool in;
};

const GlideCase glides[] = {
    {"in", 610, 140, true},
    {"out", 230, 450, false},
    {"in near a corner", 12, 590, true},
};

// Through the glide and at its end the pixel under the pointer keeps its
// colour, while pixels away from it change: the picture grows or shrinks
// about the pointer, not about the window's centre.
TEST_F(Wheel, TheGlideKeepsThePointUnderThePointer) {
    for (const GlideCase& c : glides) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::vector<uint8_t> before = frame();
        const Rgb under = testwindow::pixelAt(before, width, c.x, c.y);
        v.wheelZoom(c.x, c.y, c.in);
        for (int ms : {0, 125, 125, 125, 125, 50}) {
            fakeclock::advance(static_cast<uint32_t>(ms));
            const std::vector<uint8_t> now = frame();
            expectNear(testwindow::pixelAt(now, width, c.x, c.y), under, 2);
        }
        EXPECT_FALSE(v.transition.transitionActive);
        const int awayX = c.x < 400 ? c.x + 300 : c.x - 300;
        const Rgb away = testwindow::pixelAt(before, width, awayX, 300);
        EXPECT_GT(std::abs(testwindow::pixelAt(frame(), width, awayX, 300).r - away.r), 20);
    }
}

// A second step during the glide takes the picture up where it stands: the
// frame right after it is the frame right before it, up to the filtering of
// the image that was fading in.
TEST_F(Wheel, AStepDuringTheGlideGoesOnWithoutAJump) {
    for (bool secondIn : {true, false}) {
        SCOPED_TRACE(secondIn ? "in, then in" : "in, then out");
        SetUp();
        v.wheelZoom(500, 200, true);
        fakeclock::advance(200);
        const std::vector<uint8_t> before = frame();
        v.wheelZoom(500, 200, secondIn);
        EXPECT_LE(largestChange(frame(), before), 4);
        fakeclock::advance(600);
        frame();
        EXPECT_FALSE(v.transition.transitionActive);
        EXPECT_EQ(v.view.plain().viewWidth, secondIn ? 1.0 : 4.0);
    }
}

// Below the switch the steps back return to the view's digits exactly.
TEST_F(Wheel, DeepStepsComeBackToTheVeryDigits) {
    PreciseView deep;
    deep.centerX = "-1.74995768370609350360221450607069970727110579726252077930242837820286";
    deep.centerY = "0.00000000000000000278793706563379402178294753790944364927085054500163";
    deep.viewWidth.clear();
    deep.zoom = "1e50";
    v.openAt(deep);
    ASSERT_TRUE(v.view.deep());
    const PreciseView start = v.view.precise();
    for (bool in : {true, true, false, false})
        v.wheelZoom(123, 456, in);
    EXPECT_EQ(v.view.precise().centerX, start.centerX);
    EXPECT_EQ(v.view.precise().centerY, start.centerY);
    EXPECT_EQ(v.view.precise().viewWidth, start.viewWidth);
}

} // namespace
