// Start-up: the window where it belongs and the default view within seconds.
#include "tests/e2e/ViewerTest.h"

#include <functional>

namespace e2e {
namespace {

// Checks the window's place and size and the default picture at start-up, then turns the picture
// comparison on itself. One screenshot is matched against references rendered from slightly wrong
// views, and each of them must score below matchingShare.
class Startup : public ViewerTest {};

TEST_F(Startup, OpensAt100x100AndShowsTheDefaultMandelbrotView) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto g = viewer().geometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 100);
    EXPECT_EQ(g->width, 800);
    EXPECT_EQ(g->height, 600);
    ASSERT_TRUE(shows(ExpectedView{}));

    // The comparison behind every scenario tells near misses apart.
    const auto shot = viewer().screenshot();
    ASSERT_TRUE(shot);
    // The two shifts are one pixel each: 4.0 / 800 and 3.0 / 600 are both 0.005. Were such a view
    // to pass, a successful shows() in other tests would prove little.
    const std::vector<std::pair<const char*, std::function<void(ExpectedView&)>>> nearMisses = {
        {"one pixel to the right", [](ExpectedView& v) { v.centerX += 4.0 / 800; }},
        {"one pixel down", [](ExpectedView& v) { v.centerY += 3.0 / 600; }},
        {"one per cent wider", [](ExpectedView& v) { v.viewWidth *= 1.01; }},
        {"the next colouring mode", [](ExpectedView& v) { v.nextColourMode(); }},
        {"the next palette", [](ExpectedView& v) { v.nextPalette(); }},
    };
    for (const auto& [what, change] : nearMisses) {
        ExpectedView wrong;
        change(wrong);
        EXPECT_LT(filteredMatch(*shot, renderReference(wrong), 800, 600), matchingShare)
            << "the default view passes for " << what;
    }
}

} // namespace
} // namespace e2e
