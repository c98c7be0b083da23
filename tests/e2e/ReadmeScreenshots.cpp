// Takes the README's screenshots with the end-to-end machinery: the default
// view, a zoomed view with the statistics panel, and a Julia set. Not one of
// the scenarios: scripts/screenshots runs it with the directory to write into.
#include "tests/e2e/ViewerTest.h"

#include <cmath>
#include <iostream>

namespace e2e {
namespace {

std::string outputDir;

class ReadmeScreenshots : public ViewerTest {
protected:
    // Zooms in `steps` times, each click on the pixel nearest to (x, y).
    void zoomToward(ExpectedView& view, double x, double y, int steps) {
        for (int i = 0; i < steps; ++i) {
            const double viewHeight = view.viewWidth * view.windowHeight / view.windowWidth;
            const int px = static_cast<int>(std::lround((x - (view.centerX - view.viewWidth / 2)) /
                                                        view.viewWidth * view.windowWidth));
            const int py = static_cast<int>(std::lround((y - (view.centerY - viewHeight / 2)) /
                                                        viewHeight * view.windowHeight));
            viewer().click(1, px, py);
            view.zoomIn(px, py);
            ASSERT_TRUE(shows(view));
        }
    }

    // Saves the window at half size, as small as a README picture should be.
    void save(const std::string& name) {
        const std::string full = workFile("full-" + name);
        ASSERT_TRUE(viewer().captureTo(full));
        const std::string path = outputDir + "/" + name;
        // 256 colours keep a picture under about 64 KB and look the same at
        // this size.
        const CommandResult r =
            runCommand({"/usr/bin/convert", full, "-resize", "400x300", "-strip", "-colors", "256",
                        "-define", "png:compression-level=9", path},
                       ChildSetup{});
        ASSERT_EQ(r.exitCode, 0) << "convert " << path;
        std::cout << "wrote " << path << "\n";
    }
};

TEST_F(ReadmeScreenshots, DefaultZoomedWithPanelAndJulia) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ExpectedView view;
    ASSERT_TRUE(shows(view));
    ASSERT_NO_FATAL_FAILURE(save("default-view.png"));

    // Into the valley between the main cardioid and the large bulb.
    ASSERT_NO_FATAL_FAILURE(zoomToward(view, -0.7436439, 0.1318259, 8));
    const auto plain = settledScreenshot();
    ASSERT_TRUE(plain);
    viewer().key("s");
    ASSERT_TRUE(eventually(
        [&] {
            const auto shot = viewer().screenshot();
            return shot && differingPixels(*shot, *plain, 0, 0, 300, 100) > 300 * 100 / 2;
        },
        60.0));
    ASSERT_NO_FATAL_FAILURE(save("zoomed-with-panel.png"));
    viewer().key("s");

    // The Julia set of the centre we zoomed to, over the default area.
    viewer().key("j");
    view.toggleJulia();
    viewer().key("Home");
    view.reset();
    ASSERT_TRUE(shows(view));
    ASSERT_NO_FATAL_FAILURE(save("julia-set.png"));
}

} // namespace
} // namespace e2e

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_DIRECTORY\n";
        return 2;
    }
    e2e::outputDir = argv[1];
    return RUN_ALL_TESTS();
}
