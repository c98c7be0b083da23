// Deep zoom as a person uses it: from a location file past the switch width,
// the picture, the snapshot's View text in the renderer, a window that keeps
// drawing while a reference is computed, and Escape in the middle of it all.
#include "tests/e2e/ViewerTest.h"
#include "tool/Options.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The renderer's request for a View text.
bool parseView(const std::string& view, RenderRequest& request, std::string& error) {
    std::vector<std::string> args = words(view);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), request, error) ==
           ParseOutcome::render;
}

class Deep : public ViewerTest {
protected:
    // A location file in the working directory.
    std::string location(const char* real, const char* imag, const char* zoom) {
        const std::string path = workFile("place.txt");
        std::ofstream(path) << "# a shallow start\nreal = " << real << "\nimag = " << imag
                            << "\nzoom = " << zoom << "\n";
        return path;
    }
};

// From a shallow location file, five clicks past the switch width: the
// window shows the deep engine's picture of the view that the snapshot's
// View text names, and the renderer makes the snapshot again from that text,
// pixel for pixel (with the window 1024 x 1024, texel for pixel).
TEST_F(Deep, ClicksPastTheSwitchShowTheDeepPictureThatTheViewTextRemakes) {
    ASSERT_NO_FATAL_FAILURE(
        launch({"--location=" + location("-0.7436438870371587", "0.1318259042053119", "1e8")}));
    viewer().resize(1024, 1024);
    ASSERT_TRUE(settledScreenshot());
    for (const auto& [x, y] : {std::pair{600, 420}, {430, 600}, {512, 512}, {700, 300}, {380, 390}})
        viewer().click(1, x, y);
    ASSERT_TRUE(settledScreenshot(120.0));
    // Snapshots until one shows the finished picture of the view its View
    // text names; the snapshot holds the whole window, also where it reaches
    // past the screen.
    std::string snapshot, view;
    std::optional<Image> taken;
    double best = 0.0;
    for (int n = 1; n <= 20 && best < matchingShare; ++n) {
        viewer().key("p");
        snapshot = workFile("snap_1024_x_1024_" + std::to_string(n) + ".png");
        ASSERT_TRUE(eventually([&] { return !pngText(snapshot, "View").empty(); }, 30.0));
        view = pngText(snapshot, "View");
        RenderRequest request;
        std::string error;
        ASSERT_TRUE(parseView(view, request, error)) << error << ": " << view;
        ASSERT_TRUE(request.deep()) << view;
        taken = readPng(snapshot);
        ASSERT_TRUE(taken);
        const ReferenceTexels texels =
            renderDeepReference(request.view, request.view.fixedIterations);
        best = filteredMatch(*taken, texels, 1024, 1024);
    }
    EXPECT_GE(best, matchingShare) << view;

    std::vector<std::string> render = words(view);
    render[0] = FRACTAL_RENDER_PATH;
    render.push_back("--output=" + workFile("again.png"));
    ASSERT_EQ(runCommand(render, ChildSetup{}, 120.0).exitCode, 0) << view;
    const auto again = readPng(workFile("again.png"));
    ASSERT_TRUE(again);
    EXPECT_EQ(differingPixels(*again, *taken, 0, 0, 1024, 1024), 0);
}

// On the needle, 1e-300 wide with a limit of five million: the reference
// alone takes seconds of MPFR work.
const std::vector<std::string> slowReference = {
    "--center-x=-1.99999999913827011875827476290869498831", "--center-y=0", "--view-width=1e-300",
    "--iterations=5000000"};

// While a long reference is computed the window goes on drawing: the
// panel's frame rate and the reference's progress change from one
// screenshot to the next.
TEST_F(Deep, TheWindowKeepsDrawingWhileAReferenceIsComputed) {
    ASSERT_NO_FATAL_FAILURE(launch(slowReference));
    viewer().key("s");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto first = viewer().screenshot();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto second = viewer().screenshot();
    ASSERT_TRUE(first && second);
    EXPECT_GT(differingPixels(*first, *second, 0, 0, 300, 139), 0);
}

// Escape ends the program at once, with status 0, while the deep engine
// computes a reference and renders.
TEST_F(Deep, EscapeDuringADeepRenderExitsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(launch(slowReference));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    viewer().key("Escape");
    EXPECT_EQ(viewer().waitForExit(3.0), 0);
}

// An unknown long option gets one line and status 2 before any window.
TEST_F(Deep, UnknownLongOptionEndsWithStatusTwo) {
    const CommandResult r =
        runCommand({FRACTAL_VIEWER_PATH, "--no-such-option=1"}, ChildSetup{}, 30.0);
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace
} // namespace e2e
