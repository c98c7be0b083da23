// The renderer's 1024 x 1024 images against the viewer's own front surface, texel for texel.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>

namespace {

std::string exact(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// In a square window the 1024 x 1024 texture covers exactly the square of
// the plane that a 1024 x 1024 image of the same view covers.
void renderInSquareWindow(FractalViewer& v) {
    testwindow::resizeTo(1024, 1024);
    v.updateView();
    while (!v.scan.renderDone)
        v.renderStep();
}

void expectImageEqualsFrontSurface(const std::string& png, const FractalViewer& v) {
    const RenderedPng image = readRenderedPng(png);
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 1024);
    const unsigned char* texels = v.transition.frontSurface->pixels;
    int wrong = 0;
    for (size_t i = 0; i < size_t{1024} * 1024; ++i) {
        const bool same = image.rgb[i * 3] == texels[i * 4] &&
                          image.rgb[i * 3 + 1] == texels[i * 4 + 1] &&
                          image.rgb[i * 3 + 2] == texels[i * 4 + 2];
        if (!same && wrong++ == 0)
            ADD_FAILURE() << "first difference at texel " << i % 1024 << ", " << i / 1024;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RenderToolAgainstViewer, DefaultViewWithNoOptionsIsTheViewersStartImage) {
    testwindow::reset();
    FractalViewer& v = testwindow::viewer();
    renderInSquareWindow(v);
    OutputDir dir;
    const ToolRun run = runTool({"--output=" + dir.path("default.png")});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    expectImageEqualsFrontSurface(dir.path("default.png"), v);
}

struct ViewerSetup {
    const char* name;
    std::function<void(FractalViewer&)> apply;
};

// Other views: the tool is told the viewer's state exactly.
TEST(RenderToolAgainstViewer, OtherViewsMatchTheViewerToo) {
    const ViewerSetup setups[] = {
        {"Julia set of the start centre, distance estimate, RGB wave",
         [](FractalViewer& v) {
             testwindow::changePlainView([&](View& p) {
                 p.colourMode = 7;
                 p.paletteIndex = 2;
             });
             v.toggleJulia();
         }},
        {"zoomed and panned Mandelbrot, smoothed count, grey ramp",
         [](FractalViewer& v) {
             testwindow::changePlainView([&](View& p) {
                 p.colourMode = 3;
                 p.paletteIndex = 0;
                 p.centerX = -0.74364;
                 p.centerY = 0.13182;
                 p.viewWidth = 0.003;
             });
             v.pan(0.25, -0.25);
         }},
    };
    for (const ViewerSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        setup.apply(v);
        v.buildPalette();
        renderInSquareWindow(v);

        OutputDir dir;
        std::vector<std::string> args = {
            "--center-x=" + exact(v.view.plain().centerX),     "--center-y=" + exact(v.view.plain().centerY),
            "--view-width=" + exact(v.view.plain().viewWidth), "--mode=" + std::to_string(v.view.plain().colourMode),
            "--palette=" + std::to_string(v.view.plain().paletteIndex), "--output=" + dir.path("view.png"),
        };
        if (v.view.plain().juliaMode)
            args.push_back("--julia=" + exact(v.view.plain().juliaX) + "," + exact(v.view.plain().juliaY));
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        expectImageEqualsFrontSurface(dir.path("view.png"), v);
    }
}

} // namespace
