// The viewer in a named colouring, in the real window: its keys recolour from the kept data without evaluating, scan again where the data lacks what a colouring needs, cycle colours on the clock and say what they chose.
#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "fractal/colouring/Colourings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> frontPixels(const FractalViewer& v) {
    const RenderSurface& s = *v.transition.frontSurface;
    return std::vector<unsigned char>(s.pixels, s.pixels + s.rowBytes * s.height);
}

std::vector<unsigned char> frontTexture(const FractalViewer& v) {
    const RenderSurface& s = *v.transition.frontSurface;
    std::vector<unsigned char> texels(static_cast<std::size_t>(s.rowBytes) *
                                      static_cast<std::size_t>(s.height));
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class StagedViewer : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        ASSERT_TRUE(testwindow::finishRender(v));
    }
    // The key pressed, and the picture brought to completion.
    void press(int key) {
        v.handleKey(key);
        ASSERT_TRUE(testwindow::finishRender(v));
    }

    // What the same view and style give when scanned anew.
    std::vector<unsigned char> scannedAnew() {
        v.updateView();
        EXPECT_TRUE(testwindow::finishRender(v));
        return frontPixels(v);
    }

    bool saysItsColouring() const {
        const std::string named =
            "colouring " + v.view.style().colouring + ", gradient " + v.staged.gradient().name();
        return v.message.rfind(named, 0) == 0 && v.stats.clockSeconds < v.messageUntil;
    }

    FractalViewer& v = testwindow::viewer();
};

// Gradient, density, offset and light: the complete picture stays
// complete, no texel is evaluated, the texture holds the new colours, and
// they are the colours a new scan of the view gives.
TEST_F(StagedViewer, RecolouringKeysEvaluateNothing) {
    press('c');
    ASSERT_EQ(v.view.style().colouring, "smooth");
    const struct {
        int key;
        const char* what;
    } keys[] = {{'g', "gradient"},  {']', "density up"},  {'[', "density down"},
                {'.', "offset on"}, {',', "offset back"}, {'\'', "light turned"},
                {';', "light back"}};
    std::vector<unsigned char> before = frontPixels(v);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        const long long taken = v.staged.texelsTaken();
        v.handleKey(k.key);
        EXPECT_TRUE(v.scan.renderDone);
        EXPECT_EQ(v.staged.texelsTaken(), taken);
        EXPECT_TRUE(saysItsColouring()) << v.message;
        const std::vector<unsigned char> recoloured = frontPixels(v);
        EXPECT_TRUE(frontTexture(v) == recoloured) << "the texture was not uploaded";
        // Smooth does not read the light: those two change nothing.
        if (k.key != '\'' && k.key != ';') {
            EXPECT_FALSE(recoloured == before);
        }
        EXPECT_TRUE(scannedAnew() == recoloured);
        before = recoloured;
    }
}

// A key pressed after the window has rested a while (no frame, so the frame
// clock stood still) still names the colouring for a few seconds from the
// frame that shows it.
TEST_F(StagedViewer, TheFootNamesTheColouringAfterARest) {
    press('c');
    testwindow::displayFrame();
    fakeclock::advance(30000);
    v.handleKey('g');
    testwindow::displayFrame();
    EXPECT_TRUE(saysItsColouring()) << v.message;
    fakeclock::advance(3000);
    testwindow::displayFrame();
    EXPECT_TRUE(saysItsColouring());
    fakeclock::advance(2000);
    testwindow::displayFrame();
    EXPECT_FALSE(v.stats.clockSeconds < v.messageUntil);
}

// The density steps by a quarter of an octave, from the resolved value when
// it was automatic; the offset by 1/32 of a cycle, wrapping; the light by
// 15 degrees, wrapping.
TEST_F(StagedViewer, SettingsStepAndWrap) {
    press('c');
    const double resolved = v.staged.density();
    ASSERT_TRUE(v.view.style().automaticDensity());
    v.handleKey(']');
    EXPECT_DOUBLE_EQ(v.view.style().density, resolved * std::pow(2.0, 0.25));
    for (int k = 0; k < 4; ++k)
        v.handleKey('[');
    EXPECT_DOUBLE_EQ(v.view.style().density, resolved / std::pow(2.0, 0.75));
    v.handleKey(',');
    EXPECT_EQ(v.view.style().offset, 31.0 / 32);
    v.handleKey('.');
    v.handleKey('.');
    EXPECT_EQ(v.view.style().offset, 1.0 / 32);
    const double angle = v.view.style().lightAngle;
    v.handleKey(';');
    EXPECT_EQ(v.view.style().lightAngle, angle - 15.0);
    for (int k = 0; k < 24; ++k)
        v.handleKey('\'');
    EXPECT_EQ(v.view.style().lightAngle, angle - 15.0);
    EXPECT_TRUE(v.scan.renderDone);
}

// c goes through the named colourings in table order and back to the
// palette modes. Where the kept data has what the next one needs the
// picture is recoloured; where not, the view is scanned again with its
// needs; back in the palette modes the picture is the one the viewer
// always drew.
TEST_F(StagedViewer, ColouringsNeedingMoreScanAgain) {
    const std::vector<unsigned char> paletteMode = frontPixels(v);
    struct Step {
        std::string colouring;
        bool scannedAgain;
    };
    std::vector<Step> steps;
    Needs evaluated = 0;
    for (const Colouring* c : stagedColourings()) {
        const bool scanned = steps.empty() || (c->needs & ~evaluated) != 0;
        steps.push_back({c->name, scanned});
        if (scanned)
            evaluated = c->needs;
    }
    steps.push_back({"", true});
    // Both ways are taken: distance's data serves relief and outline.
    ASSERT_TRUE(
        std::any_of(steps.begin(), steps.end(), [](const Step& s) { return !s.scannedAgain; }));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.colouring);
        const long long taken = v.staged.texelsTaken();
        v.handleKey('c');
        EXPECT_EQ(v.view.style().colouring, step.colouring);
        EXPECT_EQ(v.scan.renderDone, !step.scannedAgain);
        ASSERT_TRUE(testwindow::finishRender(v));
        if (!step.colouring.empty()) {
            EXPECT_EQ(v.staged.texelsTaken() > taken, step.scannedAgain);
            EXPECT_TRUE(saysItsColouring()) << v.message;
        }
    }
    EXPECT_FALSE(v.view.style().staged());
    EXPECT_TRUE(frontPixels(v) == paletteMode);
}

// Page Up and Page Down leave a named colouring for the modes, as they
// always step them.
TEST_F(StagedViewer, ModeAndPaletteKeysGoBackToTheModes) {
    const int mode = v.view.plain().colourMode;
    press('c');
    v.nextColourMode();
    EXPECT_FALSE(v.view.style().staged());
    EXPECT_EQ(v.view.plain().colourMode, (mode + 1) % 8);
    press('c');
    const int palette = v.view.plain().paletteIndex;
    v.nextPalette();
    EXPECT_FALSE(v.view.style().staged());
    EXPECT_EQ(v.view.plain().paletteIndex, (palette + 1) % 3);
}

// Without a named colouring the stage's keys change neither the picture
// nor the style, and say how to choose one.
TEST_F(StagedViewer, StageKeysWithoutANamedColouringOnlySaySo) {
    const std::vector<unsigned char> before = frontPixels(v);
    const ColourStyle style = v.view.style();
    for (int key : {'g', ']', '[', '.', ',', 'y', '\'', ';'}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(key)));
        v.message.clear();
        v.handleKey(key);
        EXPECT_TRUE(v.scan.renderDone);
        EXPECT_TRUE(v.view.style() == style);
        EXPECT_FALSE(v.cycling);
        EXPECT_NE(v.message.find("c chooses"), std::string::npos) << v.message;
    }
    EXPECT_TRUE(frontPixels(v) == before);
}

// y runs the offset on the frame clock, 0.05 of a cycle a second, each
// frame recoloured from the kept data; the window does not rest meanwhile.
// y again stops it where it stands.
TEST_F(StagedViewer, CyclingRunsTheOffsetOnTheClock) {
    press('c');
    press('.');
    const double start = v.view.style().offset;
    const long long taken = v.staged.texelsTaken();
    v.handleKey('y');
    EXPECT_TRUE(v.cycling);
    EXPECT_FALSE(v.atRest());
    std::vector<unsigned char> before = frontPixels(v);
    for (int second = 1; second <= 3; ++second) {
        fakeclock::advance(1000);
        testwindow::displayFrame();
        v.renderStep();
        EXPECT_NEAR(v.view.style().offset, start + 0.05 * second, 1e-6);
        const std::vector<unsigned char> cycled = frontPixels(v);
        EXPECT_FALSE(cycled == before);
        EXPECT_TRUE(frontTexture(v) == cycled);
        before = cycled;
    }
    EXPECT_EQ(v.staged.texelsTaken(), taken);
    v.handleKey('y');
    EXPECT_FALSE(v.cycling);
    const double stopped = v.view.style().offset;
    fakeclock::advance(1000);
    testwindow::displayFrame();
    v.renderStep();
    EXPECT_EQ(v.view.style().offset, stopped);
    EXPECT_TRUE(v.atRest());
}

// A view whose gradient file cannot be read is drawn in the palette modes,
// and the foot of the window says why.
TEST_F(StagedViewer, AGradientThatCannotBeReadFallsBackToTheModes) {
    const std::vector<unsigned char> paletteMode = frontPixels(v);
    testwindow::changePlainView([](View& p) {
        p.style.colouring = "smooth";
        p.style.gradient = "/nonexistent/gradient.ggr";
    });
    v.updateView();
    EXPECT_FALSE(v.view.style().staged());
    EXPECT_NE(v.message.find("/nonexistent/gradient.ggr"), std::string::npos) << v.message;
    ASSERT_TRUE(testwindow::finishRender(v));
    EXPECT_TRUE(frontPixels(v) == paletteMode);
}

} // namespace
