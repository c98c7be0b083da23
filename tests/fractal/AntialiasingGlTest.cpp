// Antialiasing in the real window: off it changes nothing; on, the picture at rest becomes the means of its samples, band by band, with frames coming; any input abandons it.
#include "app/Glut.h"
#include "app/Window.h"
#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "fractal/plain/PlainTexelData.h"
#include "fractal/colouring/LinearLight.h"
#include "fractal/deep/DeepEscape.h"
#include "tests/support/SampleViews.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> frontPixels(const FractalViewer& v) {
    const RenderSurface& s = *v.transition.frontSurface;
    return std::vector<unsigned char>(s.pixels, s.pixels + s.rowBytes * s.height);
}

std::vector<unsigned char> frontTexture(const FractalViewer& v) {
    const RenderSurface& s = *v.transition.frontSurface;
    std::vector<unsigned char> texels(static_cast<std::size_t>(s.rowBytes * s.height));
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

std::vector<uint8_t> frame() {
    int width = 0, height = 0;
    return testwindow::drawAndRead(width, height);
}

// The frame without the line at the foot, which the fake clock, standing
// still, would keep showing.
std::vector<uint8_t> pictureFrame(FractalViewer& v) {
    v.messageUntil = 0.0;
    return frame();
}

using testviews::samplesView;

using SampleColour = std::function<LinearColour(int sampleColumn, int sampleRow)>;

// The texel's bytes against the mean in linear light of its k x k samples:
// within one level a channel.
void expectMean(const unsigned char* got, int column, int row, int k, const SampleColour& sample) {
    LinearSum sum;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i)
            sum.add(sample(k * column + i, k * row + j));
    const LinearColour mean = sum.mean(k * k);
    const int want[] = {srgbByte(mean.red), srgbByte(mean.green), srgbByte(mean.blue)};
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_LE(std::abs(got[ch] - want[ch]), 1)
            << k << " x " << k << " texel " << column << ", " << row << " channel " << ch;
}

class Antialiasing : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }
    void TearDown() override { testwindow::reset(); }

    // Render calls, each frame they ask for drawn, until the refinement has
    // painted `pass` (0: all of them); false past a guard.
    bool refineUntil(int pass) {
        const auto guard =
            Clock::now() + std::chrono::seconds(std::getenv("FRACTAL_SANITIZED") ? 900 : 180);
        const auto done = [&] {
            const RefinementProgress& p = v.refinementProgress();
            return p.finished() || (pass != 0 && p.pass > pass);
        };
        while (!done()) {
            if (v.renderStep())
                testwindow::displayFrame();
            if (Clock::now() > guard)
                return false;
        }
        return true;
    }

    void seahorse(double width) {
        testwindow::changePlainView([&](View& p) {
            p.centerX = -0.743643887037151;
            p.centerY = 0.131825904205330;
            p.viewWidth = width;
        });
        v.updateView();
    }

    // Past the switch by clicks, as a user gets there: the deep engine's
    // picture, its centre given to a fraction of a texel.
    void deepView(int zooms) {
        seahorse(3e-8);
        for (int k = 0; k < zooms; ++k)
            v.zoomIn(250 + (k * 97) % 300, 170 + (k * 61) % 260);
        ASSERT_TRUE(v.view.deep());
    }

    // Pass k's samples of a plain view, in its palette mode or its named
    // colouring as the picture is shown.
    SampleColour samples(int k) const {
        const EvalParams fine = samplesView(v.picture.params, k);
        if (!v.view.style().staged())
            return [this, fine](int x, int y) {
                const PaletteEntry& e = v.palette[evaluatePoint(fine, x, y, orbitX, orbitY)];
                return linearOfBytes(e.red, e.green, e.blue);
            };
        const Colouring* colouring = v.staged.colouring();
        const ColourContext context = v.staged.colourContext();
        return [=](int x, int y) {
            TexelData t = plainTexelData(fine, x, y, colouring->needs);
            t.deX /= static_cast<float>(k);
            t.deY /= static_cast<float>(k);
            LinearColour c;
            colouring->colour(&t, 1, context, &c);
            return c;
        };
    }

    // Sampled texels of rows first .. end - 1 of the front image against the
    // means of their k x k samples.
    void expectRefinedRows(int k, int first, int end) {
        const std::vector<unsigned char> texture = frontTexture(v);
        const SampleColour sample = samples(k);
        for (int r = first; r < end; r += 7)
            for (int c = 0; c < renderGridSize; c += 31)
                expectMean(&texture[static_cast<std::size_t>(r * renderGridSize + c) * 4], c, r, k,
                           sample);
    }

    FractalViewer& v = testwindow::viewer();
};

// Off, as it starts: a complete picture rests, and nothing refines it
// however long the window is left.
TEST_F(Antialiasing, OffTheRestingPictureStaysAsItIs) {
    ASSERT_FALSE(v.antialiasing);
    ASSERT_TRUE(testwindow::finishRender(v));
    const std::vector<uint8_t> shown = frame();
    const std::vector<unsigned char> pixels = frontPixels(v);
    EXPECT_TRUE(v.atRest());
    for (int k = 0; k < 20; ++k)
        v.renderStep();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    v.renderStep();
    EXPECT_FALSE(v.refining());
    EXPECT_TRUE(v.atRest());
    EXPECT_TRUE(frontPixels(v) == pixels);
    EXPECT_TRUE(frontTexture(v) == pixels);
    EXPECT_TRUE(frame() == shown);
}

// `a` on refines the picture and names the pass at the foot; `a` off
// again shows the picture as it was, byte for byte, and it rests.
TEST_F(Antialiasing, TheKeySwitchesItOnAndOffAgain) {
    seahorse(0.01);
    ASSERT_TRUE(testwindow::finishRender(v));
    const std::vector<uint8_t> unrefined = pictureFrame(v);
    const std::vector<unsigned char> pixels = frontPixels(v);
    v.handleKey('a');
    ASSERT_TRUE(v.antialiasing);
    EXPECT_FALSE(v.atRest());
    v.renderStep();
    ASSERT_TRUE(v.refining());
    EXPECT_EQ(v.antialiasingText(), "antialiasing 2 x 2");
    // The line at the foot: a box three quarters white over the picture.
    const testwindow::Rgb foot = testwindow::pixelAt(pictureFrame(v), 800, 4, 596);
    EXPECT_GE(std::min({foot.r, foot.g, foot.b}), 180);
    ASSERT_TRUE(refineUntil(2));
    EXPECT_EQ(v.antialiasingText(), "antialiasing 4 x 4");
    ASSERT_TRUE(refineUntil(0));
    EXPECT_TRUE(v.atRest());
    EXPECT_EQ(v.message, "antialiasing 4 x 4");
    EXPECT_TRUE(frontTexture(v) == frontPixels(v));
    EXPECT_FALSE(frontPixels(v) == pixels);
    v.handleKey('A');
    EXPECT_FALSE(v.antialiasing);
    EXPECT_TRUE(v.atRest());
    EXPECT_TRUE(frontPixels(v) == pixels);
    EXPECT_TRUE(frontTexture(v) == pixels);
    EXPECT_EQ(v.message, "antialiasing off");
    EXPECT_TRUE(pictureFrame(v) == unrefined);
}

// A palette mode, read back from the window at one pixel a texel: after
// the first pass each texel is the mean of its 2 x 2 samples, after the
// last of its 4 x 4, the samples evaluated here on their own grid.
TEST_F(Antialiasing, PaletteTexelsBecomeTheMeansOfTheirSamples) {
    testwindow::resizeTo(1024, 1024);
    testwindow::displayFrame();
    seahorse(0.01);
    ASSERT_TRUE(testwindow::finishRender(v));
    v.toggleAntialiasing();
    ASSERT_TRUE(refineUntil(2));
    // The foot's line covers the lowest rows of the window.
    const int lastRow = renderGridSize - 64;
    const auto check = [&](int k, int firstRow) {
        const std::vector<uint8_t> shown = frame();
        const SampleColour sample = samples(k);
        for (int r = firstRow; r < lastRow; r += 37)
            for (int c = 0; c < renderGridSize; c += 29)
                expectMean(&shown[static_cast<std::size_t>(r * renderGridSize + c) * 3], c, r, k,
                           sample);
    };
    // The rows the 4 x 4 pass has not reached yet.
    check(2, v.refinementProgress().nextRow);
    ASSERT_TRUE(refineUntil(0));
    check(4, 0);
}

// A named colouring: its samples coloured with the picture's context, the
// automatic density as the picture resolved it, not resolved anew from
// the samples. (RefinementTest holds the distance estimate to the
// picture's texels.)
TEST_F(Antialiasing, NamedColouringsKeepThePicturesColours) {
    seahorse(0.01);
    v.handleKey('c');
    ASSERT_EQ(v.view.style().colouring, "smooth");
    ASSERT_TRUE(testwindow::finishRender(v));
    ASSERT_TRUE(v.staged.densityResolved());
    const double density = v.staged.density();
    v.toggleAntialiasing();
    ASSERT_TRUE(refineUntil(0));
    EXPECT_EQ(v.staged.density(), density);
    expectRefinedRows(4, 0, renderGridSize);
}

// A deep view: the first rows refined are the means of samples walked on
// the view's own reference at their fractional positions, the texels as
// high as the window stretches them.
TEST_F(Antialiasing, DeepTexelsBecomeTheMeansOfTheirSamples) {
    deepView(3);
    ASSERT_TRUE(testwindow::finishRender(v));
    v.toggleAntialiasing();
    const auto guard = Clock::now() + std::chrono::seconds(120);
    while (v.refinementProgress().pass == 2 && v.refinementProgress().nextRow < 12 &&
           Clock::now() < guard)
        v.renderStep();
    v.abandonRefinement();
    const int rows =
        v.refinementProgress().pass == 2 ? v.refinementProgress().nextRow : renderGridSize;
    ASSERT_GE(rows, 12);
    DeepRequest request;
    request.view = v.view.precise();
    request.maxIterations = v.picture.maxIterations();
    request.rowScale = v.picture.rowScale;
    std::shared_ptr<const DeepReference> reference;
    ASSERT_EQ(DeepReference::build(request, reference), Preparation::ready);
    const EvalParams params = v.picture.params;
    const SampleColour sample = [&](int x, int y) {
        DeepCounts counts;
        const DeepOutcome o =
            deepEscape(*reference, (x + 0.5) / 2 - 0.5, (y + 0.5) / 2 - 0.5, false, counts);
        const PaletteEntry& e = v.palette[deepOutcomeIndex(params, o)];
        return linearOfBytes(e.red, e.green, e.blue);
    };
    const std::vector<unsigned char> texture = frontTexture(v);
    for (int r = 0; r < std::min(rows, 16); r += 3)
        for (int c = 0; c < renderGridSize; c += 7)
            expectMean(&texture[static_cast<std::size_t>(r * renderGridSize + c) * 4], c, r, 2,
                       sample);
}

// The deep engine's distance mode measures its lines in the texels of the
// grid it evaluates: on the samples' grid they would thin, so its picture
// is left as it is, and the foot says why.
TEST_F(Antialiasing, TheDeepDistanceModeIsLeftAsItIs) {
    deepView(3);
    while (v.view.plain().colourMode != static_cast<int>(ColourMode::distanceEstimate))
        v.handleSpecialKey(GLUT_KEY_PAGE_UP);
    ASSERT_TRUE(testwindow::finishRender(v));
    const std::vector<unsigned char> pixels = frontPixels(v);
    v.toggleAntialiasing();
    v.renderStep();
    EXPECT_FALSE(v.refining());
    EXPECT_TRUE(v.refinementProgress().finished());
    EXPECT_TRUE(v.atRest());
    EXPECT_EQ(v.message.rfind("antialiasing: not in the distance mode", 0), 0u) << v.message;
    EXPECT_TRUE(frontPixels(v) == pixels);
}

// While the passes run the window is not held: each idle call returns
// within the longest a frame ever waits for, and frames keep coming as the
// bands do, not only once the refinement is over.
TEST_F(Antialiasing, FramesKeepComingWhileThePassesRun) {
    deepView(40);
    ASSERT_TRUE(testwindow::finishRender(v));
    v.toggleAntialiasing();
    double longestCall = 0.0;
    int frames = 0;
    const auto guard = Clock::now() + std::chrono::seconds(300);
    while (!v.refinementProgress().finished() && Clock::now() < guard) {
        const auto began = Clock::now();
        const bool drawn = v.renderStep();
        longestCall =
            std::max(longestCall, std::chrono::duration<double>(Clock::now() - began).count());
        if (drawn) {
            testwindow::displayFrame();
            frames += !v.refinementProgress().finished();
        }
        ASSERT_TRUE(v.refining() || v.refinementProgress().finished());
        EXPECT_FALSE(v.atRest() && !v.refinementProgress().finished());
    }
    EXPECT_TRUE(v.refinementProgress().finished());
    EXPECT_TRUE(v.atRest());
    EXPECT_LT(longestCall, FramePacing::longestPeriod);
    EXPECT_GE(frames, 2);
}

// Each kind of input abandons the refinement at once: bands it had
// evaluated are never painted, and a new picture comes unrefined, as it
// would with antialiasing off, before its own refinement begins. An input
// that leaves the picture as it was lets the refinement take it up again.
TEST_F(Antialiasing, AnyInputAbandonsIt) {
    const struct {
        const char* what;
        std::function<void(FractalViewer&)> input;
        bool newPicture;
    } inputs[] = {
        {"statistics key", [](FractalViewer& f) { f.handleKey('s'); }, false},
        {"button press", [](FractalViewer&) { onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5); }, false},
        {"pan", [](FractalViewer& f) { f.handleSpecialKey(GLUT_KEY_LEFT); }, true},
        {"palette", [](FractalViewer& f) { f.handleSpecialKey(GLUT_KEY_PAGE_DOWN); }, true},
        {"colouring", [](FractalViewer& f) { f.handleKey('c'); }, true},
        {"zoom", [](FractalViewer& f) { f.zoomIn(300, 200); }, true},
        {"resize", [](FractalViewer&) { testwindow::resizeTo(640, 480); }, true},
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        testwindow::reset();
        seahorse(0.01);
        ASSERT_TRUE(testwindow::finishRender(v));
        v.toggleAntialiasing();
        v.renderStep();
        ASSERT_TRUE(v.refining());
        // Bands evaluated, none painted yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<unsigned char> before = frontPixels(v);
        in.input(v);
        EXPECT_FALSE(v.refining());
        EXPECT_EQ(v.refinementProgress().pass, 2);
        EXPECT_EQ(v.refinementProgress().nextRow, 0);
        if (!in.newPicture) {
            EXPECT_TRUE(frontPixels(v) == before);
            v.renderStep();
            EXPECT_TRUE(v.refining()) << "taken up again";
            continue;
        }
        v.transition.transitionActive = false;
        ASSERT_TRUE(testwindow::finishRender(v));
        const std::vector<unsigned char> painted = frontPixels(v);
        EXPECT_TRUE(frontTexture(v) == painted);
        // The first rows refined after it are the new picture's.
        const auto guard = Clock::now() + std::chrono::seconds(60);
        while (v.refinementProgress().pass == 2 && v.refinementProgress().nextRow == 0 &&
               Clock::now() < guard)
            v.renderStep();
        const RefinementProgress& p = v.refinementProgress();
        expectRefinedRows(2, 0, p.pass == 2 ? p.nextRow : renderGridSize);
        // The same view with antialiasing off.
        v.antialiasing = false;
        v.updateView();
        ASSERT_TRUE(testwindow::finishRender(v));
        EXPECT_TRUE(frontPixels(v) == painted);
    }
}

// Abandoned again and again by a key that leaves the picture, the
// refinement ends with the picture an uninterrupted one gives.
TEST_F(Antialiasing, ARefinementTakenUpAgainEndsAsAnUninterruptedOne) {
    seahorse(0.01);
    ASSERT_TRUE(testwindow::finishRender(v));
    v.toggleAntialiasing();
    ASSERT_TRUE(refineUntil(0));
    const std::vector<unsigned char> uninterrupted = frontPixels(v);
    v.updateView();
    ASSERT_TRUE(testwindow::finishRender(v));
    int midway = 0;
    const auto guard = Clock::now() + std::chrono::seconds(180);
    // Each time bands were painted: those evaluated since are dropped.
    RefinementProgress seen;
    while (!v.refinementProgress().finished() && Clock::now() < guard) {
        v.renderStep();
        const RefinementProgress& p = v.refinementProgress();
        if (p.finished() || (p.pass == seen.pass && p.nextRow == seen.nextRow))
            continue;
        seen = p;
        ++midway;
        v.handleKey('h');
    }
    EXPECT_GE(midway, 1);
    EXPECT_TRUE(frontPixels(v) == uninterrupted);
    EXPECT_TRUE(frontTexture(v) == uninterrupted);
}

} // namespace
