// The viewer past the switch width in the real window: zooms carried in decimal, the deep engine's picture, the iteration keys.
#include "display/RenderSurface.h"
#include "fractal/deep/DeepEscape.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DeepViewer : public testing::Test {
protected:
    void SetUp() override {
        testwindow::reset();
        // Just above the switch, in the seahorse valley.
        testwindow::changePlainView([&](View& p) {
            p.centerX = -0.743643887037151;
            p.centerY = 0.131825904205330;
            p.viewWidth = 3e-8;
        });
        v.updateView();
    }

    bool finishRender() { return testwindow::finishRender(v); }

    // Zooms in about scattered pixels of the 800 x 600 window.
    void zoomInTimes(int count) {
        for (int k = 0; k < count; ++k)
            v.zoomIn(250 + (k * 97) % 300, 170 + (k * 61) % 260);
    }

    FractalViewer& v = testwindow::viewer();
};

// The front image at `samples` scattered texels against what the engine
// gives for `view`, built from scratch with texels as high as the window
// stretches them; returns how many escaped.
int expectPictureOf(const FractalViewer& v, const PreciseView& view, int samples) {
    DeepRequest request;
    request.view = view;
    request.maxIterations = iterationLimitFor(view, renderGrid);
    request.rowScale = static_cast<double>(v.windowHeight) / v.windowWidth;
    std::shared_ptr<const DeepReference> reference;
    EXPECT_EQ(DeepReference::build(request, reference), Preparation::ready);
    if (!reference)
        return 0;
    EvalParams params{};
    params.colourMode = v.view.plain().colourMode;
    params.maxIterations = static_cast<int>(request.maxIterations);
    const RenderSurface& front = *v.transition.frontSurface;
    int escaped = 0;
    for (int k = 0; k < samples; ++k) {
        const int column = (k * 389) % renderGridSize, row = (k * 571) % renderGridSize;
        DeepCounts counts;
        const DeepOutcome o = deepEscape(*reference, column, row, false, counts);
        escaped += o.escaped;
        const PaletteEntry& want = v.palette[deepOutcomeIndex(params, o)];
        const unsigned char* got = front.pixels + row * front.rowBytes + column * 4;
        EXPECT_TRUE(got[0] == want.red && got[1] == want.green && got[2] == want.blue)
            << "texel " << column << ", " << row;
    }
    return escaped;
}

// The front image equals, at sampled texels, what the engine gives for the
// view the zooms led to: the picture is the exact view's.
TEST_F(DeepViewer, ZoomsPastTheSwitchDrawTheExactViewsPicture) {
    zoomInTimes(2);
    ASSERT_TRUE(v.view.deep()) << v.view.plain().viewWidth;
    zoomInTimes(40); // to about 1e-20
    ASSERT_TRUE(v.view.deep());
    ASSERT_TRUE(finishRender());
    // A picture with some of the set's outside in it, not one flat colour.
    EXPECT_GT(expectPictureOf(v, v.view.precise(), 200), 20);
}

// j below the switch: the Julia set of the centre, its constant the
// centre's every digit, drawn by the engine's Julia method; and back.
TEST_F(DeepViewer, JuliaSetOfADeepCentreKeepsItsDigits) {
    zoomInTimes(20);
    ASSERT_TRUE(v.view.deep());
    const PreciseView mandelbrot = v.view.precise();
    v.toggleJulia();
    EXPECT_TRUE(v.view.precise().juliaMode);
    EXPECT_EQ(v.view.precise().juliaX, mandelbrot.centerX);
    EXPECT_EQ(v.view.precise().juliaY, mandelbrot.centerY);
    ASSERT_TRUE(finishRender());
    expectPictureOf(v, v.view.precise(), 50);
    v.toggleJulia();
    EXPECT_FALSE(v.view.precise().juliaMode);
    EXPECT_EQ(v.view.precise().centerX, mandelbrot.centerX);
    ASSERT_TRUE(finishRender());
    expectPictureOf(v, v.view.precise(), 50);
}

// A click while the reference is still being built abandons it: the render
// that completes is the newest view's.
TEST_F(DeepViewer, ANewClickAbandonsTheViewBeforeIt) {
    zoomInTimes(30);
    ASSERT_TRUE(v.view.deep());
    v.renderStep();
    const PreciseView older = v.view.precise();
    zoomInTimes(1);
    ASSERT_TRUE(finishRender());
    EXPECT_NE(v.view.precise().centerX, older.centerX);
    expectPictureOf(v, v.view.precise(), 50);
}

// While the new view's reference is built the old picture stays: the new
// image starts as the old one magnified about the click, as the zoom does.
TEST_F(DeepViewer, UntilItsPictureComesTheNewImageIsTheOldOneMagnified) {
    zoomInTimes(3);
    ASSERT_TRUE(finishRender());
    v.zoomIn(300, 225); // texel (384, 384) of the old image
    const RenderSurface& now = *v.transition.frontSurface;
    const RenderSurface& old = *v.transition.backSurface;
    const auto texel = [](const RenderSurface& s, int column, int row) {
        const unsigned char* p = s.pixels + row * s.rowBytes + column * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    for (const int d : {0, 1, 100, -301, 511}) {
        EXPECT_EQ(texel(now, 512 + d, 512), texel(old, 384 + (d >= 0 ? d / 2 : (d - 1) / 2), 384))
            << d;
        EXPECT_EQ(texel(now, 512, 512 + d), texel(old, 384, 384 + (d >= 0 ? d / 2 : (d - 1) / 2)))
            << d;
    }
}

// Zooming out far enough hands the view back to doubles; Home does from any
// depth.
TEST_F(DeepViewer, ZoomingOutAndHomeComeBackAboveTheSwitch) {
    zoomInTimes(10);
    ASSERT_TRUE(v.view.deep());
    const double width = std::strtod(v.view.precise().viewWidth.c_str(), nullptr);
    for (int k = 0; k < 10 && v.view.deep(); ++k)
        v.zoomOut(400, 300);
    EXPECT_FALSE(v.view.deep());
    EXPECT_GT(v.view.plain().viewWidth, width * 100);
    EXPECT_TRUE(finishRender());
    zoomInTimes(12);
    ASSERT_TRUE(v.view.deep());
    v.resetView();
    EXPECT_FALSE(v.view.deep());
    EXPECT_EQ(v.view.plain().viewWidth, View{}.viewWidth);
    EXPECT_EQ(v.view.plain().centerX, View{}.centerX);
}

// + and - double and halve the limit at every depth, never below the view's
// own, and say at the foot of the window what it now is; the picture is
// drawn with it, by the plain engine while it holds it.
TEST_F(DeepViewer, IterationKeysDoubleAndHalveTheLimitAtEveryDepthAndSayIt) {
    ASSERT_FALSE(v.view.deep());
    const long long own = v.view.iterationLimit();
    v.moreIterations();
    EXPECT_EQ(v.view.iterationLimit(), 2 * own);
    EXPECT_EQ(v.picture.maxIterations(), 2 * own);
    EXPECT_FALSE(v.picture.deep);
    EXPECT_EQ(v.message, "iteration limit " + std::to_string(2 * own) + ", 2 x the view's own");
    v.fewerIterations();
    EXPECT_EQ(v.picture.maxIterations(), own);
    EXPECT_EQ(v.message, "iteration limit " + std::to_string(own) + ", the view's own");
    v.fewerIterations();
    EXPECT_EQ(v.picture.maxIterations(), own);
    EXPECT_EQ(v.message,
              "iteration limit " + std::to_string(own) + ", the view's own: - goes no lower");
    EXPECT_TRUE(finishRender());

    zoomInTimes(20);
    ASSERT_TRUE(v.view.deep());
    const long long formula = iterationLimitFor(v.view.precise(), renderGrid);
    EXPECT_EQ(v.view.iterationLimit(), formula);
    v.fewerIterations();
    EXPECT_EQ(v.view.iterationLimit(), formula);
    v.moreIterations();
    v.moreIterations();
    EXPECT_EQ(v.view.iterationLimit(), 4 * formula);
    EXPECT_EQ(v.picture.maxIterations(), 4 * formula);
    v.fewerIterations();
    EXPECT_EQ(v.view.iterationLimit(), 2 * formula);
    // The cap, on a copy of the view: the viewer would build a reference
    // of a hundred million iterations.
    SteeredView raised = v.view;
    int doublings = raised.iterationDoublings();
    while (raised.moreIterations())
        ASSERT_EQ(raised.iterationDoublings(), ++doublings);
    EXPECT_EQ(raised.iterationLimit(), maxViewerIterations);
    EXPECT_FALSE(raised.moreIterations());
    EXPECT_EQ(raised.iterationDoublings(), doublings);
}

// A snapshot's View text hands the renderer the exact view the viewer
// draws: every digit, the limit in use, the window's size.
TEST_F(DeepViewer, ViewTextGivesTheRendererTheExactView) {
    zoomInTimes(30);
    ASSERT_TRUE(v.view.deep());
    v.moreIterations();
    std::vector<std::string> words;
    std::istringstream command(v.viewCommand());
    for (std::string w; command >> w;)
        words.push_back(w);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    RenderRequest request;
    std::string error;
    ASSERT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), request, error),
              ParseOutcome::render)
        << error;
    EXPECT_EQ(request.view.centerX, v.view.precise().centerX);
    EXPECT_EQ(request.view.centerY, v.view.precise().centerY);
    EXPECT_EQ(request.view.viewWidth, v.view.precise().viewWidth);
    EXPECT_EQ(request.view.fixedIterations, v.view.iterationLimit());
    EXPECT_EQ(request.width, 800);
    EXPECT_EQ(request.height, 600);
}

} // namespace
