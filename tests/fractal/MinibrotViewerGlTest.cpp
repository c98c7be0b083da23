// `n` in the real window: the jump to the minibrot found, drawn with a limit that shows it, and the word when a search runs out of time.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "fractal/MinibrotJump.h"
#include "fractal/precise/Location.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class MinibrotViewer : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }

    // n, then render calls until its search is taken up; the line at the
    // foot of the window that says how it ended.
    std::string pressN() {
        v.findMinibrot();
        const auto start = std::chrono::steady_clock::now();
        while (v.message.empty()) {
            v.renderStep();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
                return "still searching";
        }
        return v.message;
    }

    FractalViewer& v = testwindow::viewer();
};

bool isBlack(const unsigned char* texel) { return texel[0] == 0 && texel[1] == 0 && texel[2] == 0; }

// Whether c escapes within `limit` iterations, in doubles: above the
// switch they resolve the texels.
bool escapes(double cx, double cy, long long limit) {
    double x = 0.0, y = 0.0;
    for (long long n = 0; n < limit; ++n) {
        const double x2 = x * x, y2 = y * y;
        if (x2 + y2 > 4.0)
            return true;
        y = 2.0 * x * y + cy;
        x = x2 - y2 + cx;
    }
    return false;
}

// Above the switch, n twice goes to a minibrot of period 60 about 1.4e-5
// wide, whose own limit of 778 (13 periods) draws it as a black blob over
// 23% of the window. The limit rises to at least 64 periods, past the plain
// engine's 4096, so the deep engine draws the view, still held in doubles:
// the whole set's inside covers 7% of the frame a minibrot gets, 3% to 15%
// for a distorted copy. Sampled texels are inside exactly where their orbit,
// iterated in doubles to the limit, stays bounded.
TEST_F(MinibrotViewer, AboveTheSwitchNShowsTheMinibrotItFound) {
    testwindow::changePlainView([](View& p) {
        p.centerX = 0.18711051770467879;
        p.centerY = 0.55562761126813076;
        p.viewWidth = 0.003;
    });
    v.updateView();
    const std::string halfway = pressN();
    EXPECT_NE(halfway.find("halfway"), std::string::npos) << halfway;
    const std::string there = pressN();
    ASSERT_EQ(there.rfind("minibrot of period 60, size ", 0), 0u) << there;
    EXPECT_EQ(there.find("halfway"), std::string::npos) << there;

    ASSERT_FALSE(v.view.deep());
    EXPECT_LT(v.view.ownIterationLimit(), 60 * minibrotIterationsPerPeriod / 4);
    const long long limit = v.view.iterationLimit();
    EXPECT_GE(limit, 60 * minibrotIterationsPerPeriod);
    EXPECT_EQ(v.picture.maxIterations(), limit);
    EXPECT_TRUE(v.picture.deep);
    ASSERT_TRUE(testwindow::finishRender(v));

    // Black is the inside alone: no generated colour of the palette is.
    for (int k = 0; k < insideIndex; ++k)
        ASSERT_FALSE(v.palette[k].red == 0 && v.palette[k].green == 0 && v.palette[k].blue == 0);
    const RenderSurface& front = *v.transition.frontSurface;
    long inside = 0;
    for (int row = 0; row < renderGridSize; ++row)
        for (int column = 0; column < renderGridSize; ++column)
            inside += isBlack(front.pixels + row * front.rowBytes + column * 4);
    const double share = static_cast<double>(inside) / (renderGridSize * renderGridSize);
    EXPECT_GT(share, 0.03);
    EXPECT_LT(share, 0.15);

    int disagreements = 0, sampledInside = 0;
    const int samples = 400;
    for (int k = 0; k < samples; ++k) {
        const int column = (k * 389) % renderGridSize, row = (k * 571) % renderGridSize;
        const bool black = isBlack(front.pixels + row * front.rowBytes + column * 4);
        const double cx = v.geometry.originX + column * v.geometry.stepX;
        const double cy = v.geometry.originY + row * v.geometry.stepY;
        disagreements += black == escapes(cx, cy, limit);
        sampledInside += black;
    }
    EXPECT_GT(sampledInside, samples * 3 / 100);
    // The two compute each texel by different arithmetic: a texel on the
    // boundary, a count or two from the limit, may fall either way.
    EXPECT_LE(disagreements, samples / 100);
}

// A search that runs past its time says so, and leaves the view as it was.
// The 5e227 location's nearest minibrot has period 567,135: its Newton's
// method alone takes seconds at 800 bits.
TEST_F(MinibrotViewer, ASearchPastItsTimeSaysSoAndStays) {
    std::ifstream in(FRACTAL_LOCATIONS_DIR "/5e227.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Location location;
    std::string error;
    ASSERT_TRUE(parseLocation(text, location, error)) << error;
    PreciseView place;
    place.centerX = location.view.centerX;
    place.centerY = location.view.centerY;
    place.viewWidth.clear();
    place.zoom = location.view.zoom;
    place.fixedIterations = location.view.fixedIterations;
    v.openAt(place);
    const PreciseView before = v.view.precise();
    EXPECT_EQ(pressN(), "no minibrot found in 1.5 s of searching");
    EXPECT_EQ(v.view.precise().centerX, before.centerX);
    EXPECT_EQ(v.view.precise().viewWidth, before.viewWidth);
    EXPECT_EQ(v.view.iterationLimit(), location.view.fixedIterations);
}

} // namespace
