// The statistics panel's lines as text, and the depth it shows.
#include "display/StatsText.h"

#include "display/PanelDepth.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds known values to the panel's text and zoom functions and compares what they return, with no
// window opened. formatStats gives three fixed lines and formatViewNotes the four or five under
// them; both run through tables whose row labels go into the trace. The zoom travels as its
// base-10 logarithm, since a deep view's zoom can exceed what a double holds. So panelLog10Zoom is
// checked against logarithms, first for views opened at a stated zoom, then for the start view
// before and after a click.
struct StatsCase {
    const char* what;
    float framesPerSecond;
    double renderSeconds;
    int blockSize;
    const char* lines[3];
};

// The frame rate fills at least five characters: 9 gains a leading space, 61.25 fits exactly and
// 123.456 widens the line to "123.46 fps". The seconds get no padding.
const StatsCase statsCases[] = {
    {"before any measurement", 50.0f, 0.0, 8, {"50.00 fps", "0.00 elapsed render", "8 resolution"}},
    {"render complete", 61.25f, 2.345678, 0, {"61.25 fps", "2.35 elapsed render", "0 resolution"}},
    {"second pass", 12.5f, 0.004, 4, {"12.50 fps", "0.00 elapsed render", "4 resolution"}},
    {"last pass", 10.0f, 17.0, 1, {"10.00 fps", "17.00 elapsed render", "1 resolution"}},
    {"below 10 is padded", 9.0f, 0.5, 2, {" 9.00 fps", "0.50 elapsed render", "2 resolution"}},
    {"frames over a second apart",
     0.0f,
     0.0,
     8,
     {" 0.00 fps", "0.00 elapsed render", "8 resolution"}},
    // 9.995f is really 9.99499988..., and prints as such once widened.
    {"float widened", 9.995f, 1.0, 8, {" 9.99 fps", "1.00 elapsed render", "8 resolution"}},
    {"100 or more is wider",
     123.456f,
     125.5,
     0,
     {"123.46 fps", "125.50 elapsed render", "0 resolution"}},
    {"thousands", 2500.0f, 0.0, 0, {"2500.00 fps", "0.00 elapsed render", "0 resolution"}},
};

TEST(StatsText, LinesForEachCase) {
    for (const StatsCase& c : statsCases) {
        SCOPED_TRACE(c.what);
        const StatsLines lines = formatStats(c.framesPerSecond, c.renderSeconds, c.blockSize);
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(lines.text[i], c.lines[i]) << "line " << i + 1;
    }
}

TEST(StatsText, AnAbsurdRenderTimeStaysInsideTheLine) {
    // 1e300 prints with 301 digits, far more than a line holds.
    const StatsLines lines = formatStats(50.0f, 1e300, 8);
    // The cut text fills its array but for the last char, which has to stay the terminator.
    EXPECT_EQ(std::strlen(lines.text[1]), sizeof lines.text[1] - 1);
    EXPECT_EQ(std::string(lines.text[1]).substr(0, 5), "10000");
    EXPECT_STREQ(lines.text[2], "8 resolution");
}

// The lines under the three: each view state and the lines it gives.
struct NotesCase {
    const char* what;
    // In order: render seconds, block size (0 once complete), log10 of the zoom, iteration limit,
    // and the deep engine's state. A null state gives four lines, any other adds a fifth.
    ViewFacts facts;
    std::vector<std::string> lines;
};

const NotesCase notesCases[] = {
    {"the start view, first pass",
     {0.0, 8, std::log10(4.0 / 3.0), 256, nullptr},
     {"last render 0.00 s", "drawing 8x8 blocks", "zoom 1.33x", "iteration limit 256"}},
    {"complete",
     {2.345678, 0, std::log10(2e9), 1500, nullptr},
     {"last render 2.35 s", "render complete", "zoom 2.00e9x", "iteration limit 1500"}},
    {"the last pass",
     {0.5, 1, std::log10(682666.67), 4032, nullptr},
     {"last render 0.50 s", "drawing single texels", "zoom 682667x", "iteration limit 4032"}},
    {"the second pass",
     {0.0, 4, std::log10(99.96), 256, nullptr},
     {"last render 0.00 s", "drawing 4x4 blocks", "zoom 100x", "iteration limit 256"}},
    {"the third pass",
     {0.0, 2, std::log10(999.7), 256, nullptr},
     {"last render 0.00 s", "drawing 2x2 blocks", "zoom 1000x", "iteration limit 256"}},
    {"zoomed out",
     {0.0, 0, -1.5, 256, nullptr},
     {"last render 0.00 s", "render complete", "zoom 0.0316x", "iteration limit 256"}},
    {"zoomed far out",
     {0.0, 0, -3.0, 256, nullptr},
     {"last render 0.00 s", "render complete", "zoom 1.00e-3x", "iteration limit 256"}},
    {"deep, its orbit under way",
     {1.0, 8, 14.0, 48000, "reference orbit 41%"},
     {"last render 1.00 s", "drawing 8x8 blocks", "zoom 1.00e14x", "iteration limit 48000",
      "deep engine: reference orbit 41%"}},
    // A mantissa that rounds up to 10 is carried into the exponent.
    {"deep, just under a power of ten",
     {1.0, 0, 20.0 + std::log10(9.996), 48000, "done"},
     {"last render 1.00 s", "render complete", "zoom 1.00e21x", "iteration limit 48000",
      "deep engine: done"}},
    {"past any double",
     {3.0, 0, 100000.0 + std::log10(3.2), 16000000, "drawing"},
     {"last render 3.00 s", "render complete", "zoom 3.20e100000x", "iteration limit 16000000",
      "deep engine: drawing"}},
};

TEST(StatsText, ViewNotesForEachViewState) {
    for (const NotesCase& c : notesCases) {
        SCOPED_TRACE(c.what);
        const ViewNotes notes = formatViewNotes(c.facts);
        // Stops here on a mismatch, because the loop below indexes c.lines up to notes.count and a
        // larger count would read past its end.
        ASSERT_EQ(notes.count, static_cast<int>(c.lines.size()));
        for (int i = 0; i < notes.count; ++i)
            EXPECT_EQ(notes.text[i], c.lines[static_cast<std::size_t>(i)]) << "line " << i + 4;
    }
}

// The panel's zoom is the one a location file gives: a view opened at zoom
// Z reads Z back, whatever the window's shape, above and below the switch.
TEST(StatsText, PanelZoomIsTheLocationFilesZoom) {
    const struct {
        const char* zoom;
        FrameSize window;
        // Kept as a logarithm because 1e1086 is far above the largest double, about 1.8e308.
        double log10Zoom;
    } cases[] = {
        {"1.5", {800, 600}, std::log10(1.5)}, {"1000", {1024, 1024}, 3.0},
        {"1e14", {800, 600}, 14.0},           {"3e50", {400, 900}, 50.0 + std::log10(3.0)},
        {"1e1086", {800, 600}, 1086.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        PreciseView opened;
        opened.centerX = "-1.76";
        opened.centerY = "0.0012";
        // Left empty so that the zoom alone states the size of the view.
        opened.viewWidth.clear();
        opened.zoom = c.zoom;
        const SteeredView view = SteeredView::openedAt(opened, c.window);
        EXPECT_NEAR(panelLog10Zoom(view, c.window), c.log10Zoom, 1e-9);
    }
}

// The start view is 4 wide: in an 800 x 600 window its height spans 3, a
// zoom of 4/3; each click in doubles it.
TEST(StatsText, PanelZoomOfTheStartViewAndItsClicks) {
    const FrameSize window{800, 600};
    SteeredView view;
    EXPECT_NEAR(panelLog10Zoom(view, window), std::log10(4.0 / 3.0), 1e-12);
    const ViewGeometry shown = view.geometryIn(window);
    ASSERT_TRUE(view.zoomIn({400, 300}, window, shown));
    // The click halves the width to 2 and the height to 1.5, and 4 / 1.5 = 8/3.
    EXPECT_NEAR(panelLog10Zoom(view, window), std::log10(8.0 / 3.0), 1e-12);
    // The same view in a square window is 2 high as well as 2 wide, so its zoom is 4 / 2 = 2: the
    // figure follows the height shown.
    EXPECT_NEAR(panelLog10Zoom(view, {1024, 1024}), std::log10(2.0), 1e-12);
}

} // namespace
