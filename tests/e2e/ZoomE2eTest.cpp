// Zooming with the mouse: the buttons and Shift zoom toward the pointer, the
// wheel about it, keeping the point under it in place.
#include "tests/e2e/ViewerTest.h"

#include <vector>

namespace e2e {
namespace {

// X button numbers: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down.
struct Zoom {
    const char* what;
    int button;
    bool shift;
    int x, y;
    bool zoomsIn;
};

// A run of zooms in one window: each view is drawn into the image that held
// the one before the last, so the swaps of the two images are covered too.
struct ZoomRun {
    const char* name;
    std::vector<Zoom> zooms;
};

void PrintTo(const ZoomRun& run, std::ostream* out) { *out << run.name; }

class MouseZoom : public ViewerTest, public testing::WithParamInterface<ZoomRun> {};

TEST_P(MouseZoom, EachZoomShowsTheViewAboutThePointer) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ExpectedView view;
    ASSERT_TRUE(shows(view));
    for (const Zoom& z : GetParam().zooms) {
        viewer().click(z.button, z.x, z.y, z.shift);
        if (z.button == 4 || z.button == 5)
            view.wheel(z.x, z.y, z.zoomsIn);
        else if (z.zoomsIn)
            view.zoomIn(z.x, z.y);
        else
            view.zoomOut(z.x, z.y);
        ASSERT_TRUE(shows(view)) << z.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MouseZoom,
    testing::Values(ZoomRun{"Buttons",
                            {{"left button in", 1, false, 500, 200, true},
                             {"right button out", 3, false, 300, 400, false},
                             {"middle button in", 2, false, 420, 330, true},
                             {"Shift with the left button out", 1, true, 450, 250, false}}},
                    ZoomRun{"WindowCorners",
                            // A zoom in keeps to the inner half: this one is about (200, 150).
                            {{"left button at the corner in", 1, false, 10, 10, true},
                             // A zoom out does not: the corner's point becomes the centre.
                             {"right button at the corner out", 3, false, 795, 595, false}}},
                    ZoomRun{"Wheel",
                            {{"wheel up in", 4, false, 550, 330, true},
                             {"wheel down out", 5, false, 250, 270, false},
                             // No clamp: the corner's point stays in the corner.
                             {"wheel up in at the corner", 4, false, 10, 590, true},
                             {"Shift with the wheel up still in", 4, true, 700, 100, true}}}),
    [](const testing::TestParamInfo<ZoomRun>& test) { return test.param.name; });

// Two steps in and two out at one pointer: the start view again, not one
// that drifted by a pixel.
TEST_F(ViewerTest, WheelInAndOutComesBackToTheStartPicture) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ExpectedView view;
    ASSERT_TRUE(shows(view));
    for (int k = 0; k < 2; ++k) {
        viewer().click(4, 610, 140);
        view.wheel(610, 140, true);
    }
    ASSERT_TRUE(shows(view));
    viewer().click(5, 610, 140);
    viewer().click(5, 610, 140);
    EXPECT_TRUE(shows(ExpectedView{}));
}

} // namespace
} // namespace e2e
