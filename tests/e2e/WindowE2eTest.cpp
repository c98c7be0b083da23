// The window: full screen and back, -s, resizing, and the ways to quit.
#include "tests/e2e/ViewerTest.h"

namespace e2e {
namespace {

class Window : public ViewerTest {
  protected:
    testing::AssertionResult hasGeometry(int x, int y, int width, int height) {
        std::optional<WindowGeometry> g;
        if (eventually(
                [&] {
                    g = viewer().geometry();
                    return g && g->x == x && g->y == y && g->width == width && g->height == height;
                },
                60.0))
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << "expected " << width << " x " << height << " at (" << x << ", " << y << ")";
        if (g)
            failure << ", found " << g->width << " x " << g->height << " at (" << g->x << ", "
                    << g->y << ")";
        return failure;
    }

    // Without a window manager the toolkit moves a full-screen window by minus
    // its old position instead of to the corner, so only its size is checked.
    testing::AssertionResult coversTheScreen() {
        const auto screen = viewer().screenSize();
        if (!screen)
            return testing::AssertionFailure() << "no screen size";
        if (eventually(
                [&] {
                    const auto g = viewer().geometry();
                    return g && g->width == screen->first && g->height == screen->second;
                },
                60.0))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the window never took the screen's size";
    }
};

ExpectedView fullScreenView() {
    ExpectedView view;
    view.windowWidth = PrivateDisplay::screenWidth;
    view.windowHeight = PrivateDisplay::screenHeight;
    return view;
}

TEST_F(Window, FGoesFullScreenAndBackTo800x600AtTheSavedPosition) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(ExpectedView{}));
    viewer().key("f");
    ASSERT_TRUE(coversTheScreen());
    EXPECT_TRUE(snapshotShows(fullScreenView()));
    viewer().key("f");
    ASSERT_TRUE(hasGeometry(100, 100, 800, 600));
    EXPECT_TRUE(shows(ExpectedView{}));
}

TEST_F(Window, DashSStartsFullScreenAndFRestoresTheFirstWindow) {
    ASSERT_NO_FATAL_FAILURE(launch({"-s"}));
    ASSERT_TRUE(coversTheScreen());
    EXPECT_TRUE(snapshotShows(fullScreenView()));
    viewer().key("f");
    ASSERT_TRUE(hasGeometry(100, 100, 800, 600));
    EXPECT_TRUE(shows(ExpectedView{}));
}

TEST_F(Window, TheViewFollowsAResize) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(ExpectedView{}));
    viewer().resize(640, 480);
    ASSERT_TRUE(hasGeometry(100, 100, 640, 480));
    ExpectedView resized;
    resized.windowWidth = 640;
    resized.windowHeight = 480;
    EXPECT_TRUE(shows(resized));
    EXPECT_TRUE(snapshotShows(resized));
}

struct QuitCase {
    const char* name;
    const char* keys;
    bool duringZoom;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class Quit : public ViewerTest, public testing::WithParamInterface<QuitCase> {};

// At once, in the middle of the first render or of a zoom transition.
TEST_P(Quit, EndsTheProgramWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(launch());
    if (GetParam().duringZoom)
        viewer().click(1, 400, 300);
    viewer().key(GetParam().keys);
    const auto status = viewer().waitForExit(60.0);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(Window, Quit,
                         testing::Values(QuitCase{"Escape", "Escape", false},
                                         QuitCase{"CtrlC", "ctrl+c", false},
                                         QuitCase{"EscapeDuringAZoom", "Escape", true}),
                         [](const testing::TestParamInfo<QuitCase>& test) {
                             return test.param.name;
                         });

} // namespace
} // namespace e2e
