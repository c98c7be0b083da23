// The window: full screen and back, -s and its long spellings, the size asked
// for, resizing, and the ways to quit.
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

    // The whole screen from its corner, here where no window manager places
    // the window: the toolkit alone would leave it at minus its old position.
    testing::AssertionResult coversTheScreen() {
        const auto screen = viewer().screenSize();
        if (!screen)
            return testing::AssertionFailure() << "no screen size";
        return hasGeometry(0, 0, screen->first, screen->second);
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

// The spellings a newcomer tries first; f then gives the window asked for.
TEST_F(Window, FullScreenSpellingsStartFullScreenAndFRestoresTheAskedWindow) {
    ASSERT_NO_FATAL_FAILURE(launch({"--full-screen", "--width=512", "--height=384"}));
    ASSERT_TRUE(coversTheScreen());
    EXPECT_TRUE(snapshotShows(fullScreenView()));
    viewer().key("f");
    ASSERT_TRUE(hasGeometry(100, 100, 512, 384));
    ExpectedView asked;
    asked.windowWidth = 512;
    asked.windowHeight = 384;
    EXPECT_TRUE(shows(asked));
}

TEST_F(Window, DashDashFullscreenStartsFullScreen) {
    ASSERT_NO_FATAL_FAILURE(launch({"--fullscreen"}));
    ASSERT_TRUE(coversTheScreen());
    viewer().key("f");
    EXPECT_TRUE(hasGeometry(100, 100, 800, 600));
}

// Every switch, from a window of any size, covers the screen from its corner.
TEST_F(Window, FullScreenAfterAResizeAndAgainCoversTheScreen) {
    ASSERT_NO_FATAL_FAILURE(launch());
    viewer().resize(640, 480);
    ASSERT_TRUE(hasGeometry(100, 100, 640, 480));
    viewer().key("f");
    ASSERT_TRUE(coversTheScreen());
    viewer().key("f");
    ASSERT_TRUE(hasGeometry(100, 100, 640, 480));
    viewer().key("f");
    EXPECT_TRUE(coversTheScreen());
}

// A zoom spans the height of the window asked for, as in the renderer's
// picture whose View text this is.
TEST_F(Window, WidthAndHeightSizeTheWindowTheViewOpensIn) {
    ASSERT_NO_FATAL_FAILURE(
        launch({"--center-x=-0.75", "--center-y=0.1", "--zoom=2", "--width=400", "--height=320"}));
    ASSERT_TRUE(hasGeometry(100, 100, 400, 320));
    ExpectedView opened;
    opened.windowWidth = 400;
    opened.windowHeight = 320;
    opened.centerX = -0.75;
    opened.centerY = 0.1;
    opened.viewWidth = 2.0 * 400 / 320;
    EXPECT_TRUE(shows(opened));
}

// Larger than the screen, the window keeps its shape and so the framing.
TEST_F(Window, AWindowLargerThanTheScreenIsMadeToFitIt) {
    ASSERT_NO_FATAL_FAILURE(launch({"--width=2560", "--height=1024"}));
    ASSERT_TRUE(hasGeometry(100, 100, 1280, 512));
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
