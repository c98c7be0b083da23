// The keyboard: panning and Home, Julia mode, colouring modes and palettes,
// the statistics panel and snapshots.
#include "tests/e2e/ViewerTest.h"

#include <functional>

namespace e2e {
namespace {

class Keys : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(shows(view));
    }

    // Presses `keys`, changes the expected view to match and waits for it.
    testing::AssertionResult pressAndExpect(const std::string& keys,
                                            const std::function<void(ExpectedView&)>& change) {
        viewer().key(keys);
        change(view);
        return shows(view);
    }

    ExpectedView view;
};

TEST_F(Keys, ArrowsPanByAQuarterAndHomeResets) {
    const std::vector<std::tuple<const char*, double, double>> firstArrows = {{"Left", -0.25, 0.0},
                                                                              {"Up", 0.0, -0.25}};
    const std::vector<std::tuple<const char*, double, double>> otherArrows = {{"Right", 0.25, 0.0},
                                                                              {"Down", 0.0, 0.25}};
    for (const auto& [key, dx, dy] : firstArrows)
        ASSERT_TRUE(pressAndExpect(key, [&](ExpectedView& v) { v.pan(dx, dy); })) << key;
    ASSERT_TRUE(pressAndExpect("Home", [](ExpectedView& v) { v.reset(); }));
    for (const auto& [key, dx, dy] : otherArrows)
        EXPECT_TRUE(pressAndExpect(key, [&](ExpectedView& v) { v.pan(dx, dy); })) << key;
}

TEST_F(Keys, JuliaModeOnAndOffReturnsToTheSamePicture) {
    const ExpectedView mandelbrot = view;
    ASSERT_TRUE(pressAndExpect("j", [](ExpectedView& v) { v.toggleJulia(); }));
    viewer().key("j");
    view.toggleJulia();
    ASSERT_TRUE(shows(mandelbrot));

    // Leaving after a zoom in Julia mode: the Mandelbrot view returns to the
    // constant, at the width last used.
    ASSERT_TRUE(pressAndExpect("j", [](ExpectedView& v) { v.toggleJulia(); }));
    viewer().click(1, 480, 260);
    view.zoomIn(480, 260);
    ASSERT_TRUE(shows(view));
    EXPECT_TRUE(pressAndExpect("j", [](ExpectedView& v) { v.toggleJulia(); }));
}

// Page Up and Page Down: each step shows its own, different picture; the
// last step of a cycle is the starting picture again.
struct CycleCase {
    const char* name;
    const char* key;
    int steps;
    void (ExpectedView::*advance)();
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

class Cycle : public Keys, public testing::WithParamInterface<CycleCase> {};

TEST_P(Cycle, EveryStepShowsADifferentPicture) {
    const CycleCase& c = GetParam();
    auto previous = viewer().screenshot();
    ASSERT_TRUE(previous);
    for (int step = 1; step <= c.steps; ++step) {
        ASSERT_TRUE(pressAndExpect(c.key, [&](ExpectedView& v) { (v.*c.advance)(); }))
            << "step " << step;
        auto shot = viewer().screenshot();
        ASSERT_TRUE(shot);
        EXPECT_GT(differingPixels(*shot, *previous, 0, 0, 800, 600), 800 * 600 / 100)
            << "step " << step << " looks like the step before";
        previous = shot;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PageKeys, Cycle,
    testing::Values(CycleCase{"PageUpColouringModes", "Prior", 8, &ExpectedView::nextColourMode},
                    CycleCase{"PageDownPalettes", "Next", 3, &ExpectedView::nextPalette}),
    [](const testing::TestParamInfo<CycleCase>& test) { return test.param.name; });

TEST_F(Keys, SShowsThePanelInTheTopLeftBoxAndHidesIt) {
    const auto before = settledScreenshot();
    ASSERT_TRUE(before);
    viewer().key("s");
    std::optional<Image> shown;
    // A translucent white box of 300 x 100 pixels changes nearly every pixel
    // under it.
    ASSERT_TRUE(eventually(
        [&] {
            shown = viewer().screenshot();
            return shown && differingPixels(*shown, *before, 0, 0, 300, 100) > 300 * 100 * 9 / 10;
        },
        60.0));
    EXPECT_EQ(differingPixels(*shown, *before, 300, 0, 500, 100), 0);
    EXPECT_EQ(differingPixels(*shown, *before, 0, 100, 800, 500), 0);
    viewer().key("s");
    EXPECT_TRUE(shows(view));
}

// pngcheck, an independent reader, accepts the file.
bool validPng(const std::string& path) {
    return runCommand({"pngcheck", "-q", path}, ChildSetup{}).exitCode == 0;
}

// + and - above the switch: the picture is the plain engine's at twice, then
// four times the view's own limit; the doubling stays through a zoom, Home
// takes it back, and - at the view's own limit changes nothing.
TEST_F(Keys, PlusAndMinusDoubleAndHalveTheLimitAboveTheSwitch) {
    ASSERT_TRUE(pressAndExpect("plus", [](ExpectedView& v) { v.fixedIterations = 512; }));
    ASSERT_TRUE(pressAndExpect("plus", [](ExpectedView& v) { v.fixedIterations = 1024; }));
    viewer().click(1, 400, 300);
    view.zoomIn(400, 300);
    for (int k = 0; k < 5; ++k) {
        viewer().click(1, 400, 300);
        view.zoomIn(400, 300);
    }
    // A width of 1/16: 160 log10(16) = 192, below the least own limit.
    view.fixedIterations = 4 * 256;
    ASSERT_TRUE(shows(view));
    ASSERT_TRUE(pressAndExpect("minus", [](ExpectedView& v) { v.fixedIterations = 512; }));
    ASSERT_TRUE(pressAndExpect("Home", [](ExpectedView& v) {
        v.reset();
        v.fixedIterations = 0;
    }));
    viewer().key("minus");
    EXPECT_TRUE(shows(view));
}

TEST_F(Keys, PWritesNumberedSnapshotsOfTheWindow) {
    for (const char* name : {"snap_800_x_600_1.png", "snap_800_x_600_2.png"}) {
        viewer().key("p");
        const std::string path = workFile(name);
        ASSERT_TRUE(eventually([&] { return validPng(path); }, 60.0)) << name;
        EXPECT_TRUE(fileShows(path, view));
    }
}

} // namespace
} // namespace e2e
