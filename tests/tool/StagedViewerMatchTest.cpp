// The viewer in a named colouring against the renderer: the same picture texel for texel, from the renderer's own options, from the View text a snapshot carries and from a saved location.
#include "app/ViewArguments.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"
#include "tests/tool/FrontSurfaceMatch.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

// In a square window the texture covers the plane that a 1024 x 1024 image
// of the same view covers, texel for pixel.
void finishInSquareWindow(FractalViewer& v) {
    testwindow::resizeTo(1024, 1024);
    v.updateView();
    ASSERT_TRUE(testwindow::finishRender(v));
}

RenderedPng rendered(std::vector<std::string> options, const OutputDir& dir) {
    const std::string file = dir.path("picture.png");
    options.push_back("--width=1024");
    options.push_back("--height=1024");
    options.push_back("--output=" + file);
    const ToolRun run = runTool(options);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readRenderedPng(file);
}

// The renderer's options from the View text, less the image's size.
std::vector<std::string> viewTextOptions(const FractalViewer& v) {
    std::istringstream words(v.viewCommand());
    std::vector<std::string> options;
    std::string word;
    words >> word;
    while (words >> word)
        if (word.rfind("--width=", 0) != 0 && word.rfind("--height=", 0) != 0)
            options.push_back(word);
    return options;
}

struct StagedCase {
    const char* what;
    std::function<void(View&)> set;
    std::vector<std::string> styleOptions; // the same style, as the renderer takes it
};

// The renderer told the view and the style as a user would write them,
// the density left automatic where the viewer's is: the same picture,
// then again from the View text.
TEST(StagedViewerAgainstRenderer, NamedColouringsMatchTheRendererTexelForTexel) {
    const StagedCase cases[] = {
        {"smooth over the start view, automatic density",
         [](View& p) { p.style.colouring = "smooth"; },
         {"--colouring=smooth"}},
        {"relief in the seahorse valley, ember, the light turned",
         [](View& p) {
             p.centerX = -0.743643887037151;
             p.centerY = 0.131825904205330;
             p.viewWidth = 0.003;
             p.style.colouring = "relief";
             p.style.gradient = "ember";
             p.style.lightAngle = 60.0;
         },
         {"--colouring=relief", "--gradient=ember", "--light=60,45"}},
        {"phase over a Julia set, ocean, an offset",
         [](View& p) {
             p.centerX = 0.0;
             p.centerY = 0.0;
             p.viewWidth = 3.2;
             p.juliaMode = true;
             p.juliaX = -0.8;
             p.juliaY = 0.156;
             p.style.colouring = "phase";
             p.style.gradient = "ocean";
             p.style.offset = 0.25;
         },
         {"--colouring=phase", "--gradient=ocean", "--offset=0.25"}},
        {"distance, a linear stretch of a density of its own, an interior",
         [](View& p) {
             p.centerX = -0.75;
             p.centerY = 0.1;
             p.viewWidth = 0.05;
             p.style.colouring = "distance";
             p.style.stretch = Stretch::linear;
             p.style.density = 0.02;
             p.style.interior[0] = 0x40;
         },
         {"--colouring=distance", "--stretch=linear", "--density=0.02", "--interior=#400000"}},
    };
    for (const StagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        testwindow::changePlainView(c.set);
        finishInSquareWindow(v);
        ASSERT_TRUE(v.view.style().staged()) << v.message;

        const View& p = v.view.plain();
        std::vector<std::string> options = {"--center-x=" + exactText(p.centerX),
                                            "--center-y=" + exactText(p.centerY),
                                            "--view-width=" + exactText(p.viewWidth)};
        if (p.juliaMode)
            options.push_back("--julia=" + exactText(p.juliaX) + "," + exactText(p.juliaY));
        options.insert(options.end(), c.styleOptions.begin(), c.styleOptions.end());
        OutputDir dir;
        expectFrontSurfaceIs(rendered(options, dir), v);
        expectFrontSurfaceIs(rendered(viewTextOptions(v), dir), v);
    }
}

// Below the switch the deep engine's slices come from its threads and the
// lattice after the first pass: the picture is still the renderer's.
TEST(StagedViewerAgainstRenderer, DeepViewMatchesTheRenderer) {
    testwindow::reset();
    testwindow::resizeTo(1024, 1024);
    FractalViewer& v = testwindow::viewer();
    PreciseView start;
    start.centerX = "-1.759817130804847813610825010561798238243999999999999999999800";
    start.centerY = "-0.012593310799749865383746631843264858450340000000000000000000";
    start.zoom = "1e14";
    start.style.colouring = "distance";
    start.style.gradient = "aurora";
    v.openAt(start);
    ASSERT_TRUE(v.view.deep());
    ASSERT_TRUE(testwindow::finishRender(v));
    EXPECT_TRUE(v.staged.densityResolved());
    OutputDir dir;
    expectFrontSurfaceIs(rendered({"--center-x=" + start.centerX, "--center-y=" + start.centerY,
                                   "--zoom=1e14", "--colouring=distance", "--gradient=aurora"},
                                  dir),
                         v);
    expectFrontSurfaceIs(rendered(viewTextOptions(v), dir), v);
}

// After the keys have recoloured it, the View text a snapshot would carry
// and the location `l` saves both make the picture shown; the viewer opens
// the location in the same style.
TEST(StagedViewerAgainstRenderer, RecolouredPicturesAreMadeAgainFromTheirTextAndLocation) {
    testwindow::reset();
    FractalViewer& v = testwindow::viewer();
    testwindow::changePlainView([](View& p) {
        p.centerX = -0.1011;
        p.centerY = 0.9563;
        p.viewWidth = 0.01;
    });
    finishInSquareWindow(v);
    for (int key : {'c', 'c', 'c', 'g', ']', '.', '\''})
        v.handleKey(key);
    ASSERT_TRUE(testwindow::finishRender(v));
    ASSERT_EQ(v.view.style().colouring, "relief");
    OutputDir dir;
    expectFrontSurfaceIs(rendered(viewTextOptions(v), dir), v);

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());
    v.saveLocation();
    std::filesystem::current_path(before);
    const std::string location = dir.path("location_1.txt");
    ASSERT_TRUE(std::filesystem::exists(location)) << v.message;
    expectFrontSurfaceIs(rendered({"--location=" + location}, dir), v);

    std::string option = "--location=" + location;
    char program[] = "fractal-viewer";
    std::vector<char*> argv{program, option.data(), nullptr};
    int argc = 2;
    ViewerArguments opened;
    std::string error;
    ASSERT_TRUE(takeViewArguments(argc, argv.data(), opened, error)) << error;
    EXPECT_TRUE(opened.view.style == v.shownStyle());
}

} // namespace
