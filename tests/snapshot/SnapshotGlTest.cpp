// Snapshots of the real window: the file holds the frame the user sees, and
// a failed request leaves no file, no leak and the viewer running.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "snapshot/SnapshotName.h"
#include "tests/snapshot/PngFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/ViewerWindow.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

namespace {

// Every texel different, so that a shifted, flipped or mixed-up read-back
// cannot match.
void paintNoise(RenderSurface* s) {
    // The start value is fixed, so the picture is the same in every run. The arithmetic is
    // unsigned and wraps at 32 bits by design. In such a generator the lowest bits repeat soonest,
    // so the three colours come from the upper bytes and the lowest byte goes unused.
    uint32_t state = 2024;
    for (int i = 0; i < s->width * s->height; ++i) {
        state = state * 1664525u + 1013904223u;
        s->pixels[i * 4 + 0] = static_cast<unsigned char>(state >> 24);
        s->pixels[i * 4 + 1] = static_cast<unsigned char>(state >> 16);
        s->pixels[i * 4 + 2] = static_cast<unsigned char>(state >> 8);
        s->pixels[i * 4 + 3] = 255;
    }
    // The loop changes only the pixel array in memory; the window shows the noise once it is
    // uploaded.
    testwindow::uploadSurface(s);
}

// Under LeakSanitizer, checks now, while the GL driver is still loaded and
// its own leftovers can be told apart, that nothing leaked; elsewhere a no-op.
void expectNoLeak() {
#ifdef __SANITIZE_ADDRESS__
    // The recoverable check returns non-zero on a leak instead of ending the process, so a test
    // can call it several times and still go on to its next request.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

class Snapshot : public testing::Test {
protected:
    void SetUp() override { prepare(); }
    void TearDown() override { testwindow::reset(); }

    // Kept apart from SetUp because a test that goes through several scenes calls it again before
    // each one, to drop the zoom, panel or clock position of the scene before.
    void prepare() {
        testwindow::reset();
        paintNoise(v.surfaceA);
        // One flat colour, in contrast to the noise, so that during a transition a wrong mix of
        // the two surfaces shows up as differing pixels.
        testwindow::paintSurface(v.surfaceB, 0, 0, 255, 255);
        v.transition.frontSurface = v.surfaceA;
        v.transition.backSurface = v.surfaceB;
        v.scan.renderDone = true; // keep the renderer from painting over the test images
    }

    // The name the next request will use.
    std::string nextName() const {
        // Only predicts the name and leaves the counter alone, so it has to be called before
        // saveSnapshot(); afterwards it would name the file of the request after that.
        char name[64];
        snapshotFileName(name, sizeof name, v.windowWidth, v.windowHeight, snapshotCounter + 1);
        return name;
    }

    // Pixels of the file that differ from the frame the window composes now,
    // compared over the window's own width, from row `firstRow` down. The
    // line at the foot, which tells what the request did, is no part of the
    // picture.
    int mismatchesWithWindow(const pngfile::Image& image, bool withFootLine = false,
                             int firstRow = 0) {
        int width = 0, height = 0;
        v.footLineHidden = !withFootLine;
        const std::vector<uint8_t> frame = testwindow::drawAndRead(width, height);
        v.footLineHidden = false;
        EXPECT_EQ(image.height, static_cast<uint32_t>(height));
        const int imageWidth = static_cast<int>(image.width);
        int mismatches = 0;
        for (int y = firstRow; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (image.rgb[static_cast<size_t>((y * imageWidth + x) * 3 + c)] !=
                        frame[static_cast<size_t>((y * width + x) * 3 + c)])
                        ++mismatches;
        return mismatches;
    }

    FractalViewer& v = testwindow::viewer();
    ScratchDir dir; // snapshots go to the working directory
};

// The three texts, then View: the renderer's command for the picture.
TEST_F(Snapshot, IsAnRgbPngNamedAfterTheWindowWithTheThreeTextsAndTheView) {
    const int number = snapshotCounter + 1;
    const std::string name = "snap_800_x_600_" + std::to_string(number) + ".png";
    v.saveSnapshot();
    EXPECT_EQ(snapshotCounter, number);

    const pngfile::Image image = pngfile::read(name);
    ASSERT_TRUE(image.read) << name;
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(image.interlace, PNG_INTERLACE_NONE);
    // The expected list is built in file order, with the view's command last. Comparing whole
    // vectors checks the order and the number of texts as well as their content.
    std::vector<pngfile::Text> texts = pngfile::snapshotTexts(name);
    texts.push_back(pngfile::Text{-1, "View",
                                  "fractal-render --center-x=-0.5 --center-y=1e-06 "
                                  "--view-width=4 --mode=5 --palette=1 --iterations=256 "
                                  "--width=800 --height=600"});
    EXPECT_TRUE(image.texts == texts)
        << (image.texts.empty() ? std::string() : image.texts.back().text);

    // Signature, header, the texts in order, the image data, the end: nothing else.
    const std::vector<std::string> chunks = pngfile::chunkTypes(name);
    // Seven is the header, four texts, at least one IDAT and the end. It must be an ASSERT,
    // because begin() + 5 and back() below need that many entries.
    ASSERT_GE(chunks.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.begin() + 5),
              (std::vector<std::string>{"IHDR", "tEXt", "tEXt", "zTXt", "tEXt"}));
    // Large image data may be split over several IDAT chunks, so everything between the texts and
    // the last chunk is checked. With exactly seven chunks that is index 5 alone.
    for (size_t i = 5; i + 1 < chunks.size(); ++i)
        EXPECT_EQ(chunks[i], "IDAT") << "chunk " << i;
    EXPECT_EQ(chunks.back(), "IEND");

    const pngfile::Check check = pngfile::pngcheck(name);
    EXPECT_TRUE(check.passed) << check.output;
}

// One state of the viewer to photograph. set runs straight after prepare() and must leave
// renderDone true, or rendering could replace the test images.
struct Scene {
    const char* what;
    std::function<void(FractalViewer&)> set;
};

const Scene scenes[] = {
    {"still picture", [](FractalViewer&) {}},
    {"panel shown", [](FractalViewer& v) { v.showStats = true; }},
    {"half way into a zoom in",
     [](FractalViewer& v) {
         // renderDone is set after the zoom and not before, so that it also covers the new picture
         // the zoom asks for.
         v.zoomIn(300, 200);
         v.scan.renderDone = true;
         // A transition lasts 2 seconds and the clock counts milliseconds, so 1000 is the half-way
         // point. The 700 in the next scene is 35 percent, where the two surfaces have unequal
         // parts.
         fakeclock::advance(1000);
     }},
    {"zooming out with the panel shown",
     [](FractalViewer& v) {
         v.zoomOut(500, 150);
         v.scan.renderDone = true;
         v.showStats = true;
         fakeclock::advance(700);
     }},
};

TEST_F(Snapshot, HoldsTheComposedFrameTopRowFirst) {
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        prepare();
        scene.set(v);
        const std::string name = nextName();
        v.saveSnapshot();
        const pngfile::Image image = pngfile::read(name);
        ASSERT_TRUE(image.read) << name;
        EXPECT_EQ(mismatchesWithWindow(image), 0);
    }
}

// Each snapshot, the second one too while the first one's news shows, holds
// the picture without the line at the foot; the window shows the line
// afterwards, naming the file, over the foot's rows alone.
TEST_F(Snapshot, LeavesTheFootLineOutAndThenNamesTheFile) {
    v.say("the news of an earlier key", 30.0);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(testing::Message() << "snapshot " << k + 1);
        const std::string name = nextName();
        v.saveSnapshot();
        EXPECT_EQ(v.footLine(), "saved " + name);
        const pngfile::Image image = pngfile::read(name);
        ASSERT_TRUE(image.read) << name;
        EXPECT_EQ(mismatchesWithWindow(image), 0);
        // The box: 36 rows high, 8 pixels a glyph and 40 more wide.
        const int boxPixels = 36 * (8 * static_cast<int>(name.size() + 6) + 40);
        const int differing = mismatchesWithWindow(image, true);
        EXPECT_GT(differing, boxPixels);
        EXPECT_EQ(mismatchesWithWindow(image, true, 600 - 36), differing);
    }
}

// Taking a snapshot composes a frame of its own in the middle of a zoom. This checks that doing so
// neither restarts nor shortens the transition.
TEST_F(Snapshot, LeavesTheRunningTransitionOnItsTime) {
    v.zoomIn(400, 300);
    v.scan.renderDone = true;
    const double start = v.transition.transitionStart;
    fakeclock::advance(1000);
    v.saveSnapshot();
    EXPECT_TRUE(v.transition.transitionActive);
    EXPECT_EQ(v.transition.transitionStart, start);
    EXPECT_EQ(v.transition.transitionSeconds, 2.0);
    fakeclock::advance(1000); // exactly at its end: still drawn as a transition
    testwindow::displayFrame();
    EXPECT_TRUE(v.transition.transitionActive);
    // Now 2016 ms have passed against a length of 2000. The flag is expected to drop only once a
    // frame has been drawn, hence the displayFrame() before the check.
    fakeclock::advance(16);
    testwindow::displayFrame();
    EXPECT_FALSE(v.transition.transitionActive);
}

TEST_F(Snapshot, WidthIsTheViewportWidthRaisedToAMultipleOfFour) {
    testwindow::resizeTo(801, 600);
    // 801 rounded up to a multiple of four is 804; the height of 600 stays as it is.
    ASSERT_EQ(v.windowWidth, 804);
    // Paints whichever surface is in front after the resize, so the comparison does not depend on
    // what the resize left there.
    paintNoise(v.transition.frontSurface);
    v.scan.renderDone = true;
    const std::string name = nextName();
    EXPECT_EQ(name.rfind("snap_804_x_600_", 0), 0u) << name;
    v.saveSnapshot();
    const pngfile::Image image = pngfile::read(name);
    ASSERT_TRUE(image.read) << name;
    EXPECT_EQ(image.width, 804u);
    EXPECT_EQ(image.height, 600u);
    // The three columns past the window hold whatever the read-back gives.
    EXPECT_EQ(mismatchesWithWindow(image), 0);
}

TEST_F(Snapshot, UnwritableDirectoryGetsNoFileAndTheNextRequestTheNextNumber) {
    const int failed = snapshotCounter + 1;
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        UnprivilegedScope unprivileged;
        v.saveSnapshot();
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(snapshotCounter, failed);
    const std::string said = v.footLine();
    EXPECT_EQ(said.rfind("snapshot not saved: ", 0), 0u) << said;
    EXPECT_NE(said.find("snap_800_x_600_" + std::to_string(failed) + ".png"), std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    const std::string next = nextName();
    EXPECT_EQ(next, "snap_800_x_600_" + std::to_string(failed + 1) + ".png");
    v.saveSnapshot();
    EXPECT_TRUE(pngfile::read(next).read);
    EXPECT_FALSE(std::filesystem::exists("snap_800_x_600_" + std::to_string(failed) + ".png"));
    expectNoLeak();
}

TEST_F(Snapshot, WriteFailingInTheMiddleLeavesTheViewerRunning) {
    // The noise picture is far larger than a stream buffer, so libpng's own
    // write fails part way through the image data.
    const std::string full = nextName();
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    v.saveSnapshot();
    EXPECT_TRUE(std::filesystem::is_symlink(full)); // written through, not replaced
    EXPECT_EQ(v.footLine().rfind("snapshot not saved: cannot write " + full, 0), 0u)
        << v.footLine();
    expectNoLeak();

    v.showStats = true;
    const std::string next = nextName();
    v.saveSnapshot();
    const pngfile::Image image = pngfile::read(next);
    ASSERT_TRUE(image.read) << next;
    EXPECT_EQ(mismatchesWithWindow(image), 0);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Snapshot, FaultsLeaveNoBrokenFileAndTheNextRequestWorks) {
    const struct {
        const char* what;
        std::function<void(const std::string& name)> arrange;
        std::function<void()> request;
        std::function<void(const std::string& name)> check;
    } faults[] = {
        {"the device fills up part way", [](const std::string&) {},
         [this] {
             FileSizeLimit limit(20000);
             v.saveSnapshot();
         },
         [](const std::string& name) { EXPECT_FALSE(std::filesystem::exists(name)); }},
        {"a read-only file of the same name",
         [](const std::string& name) {
             std::ofstream(name) << "keep me";
             chmod(name.c_str(), 0444);
             chmod(".", 0777); // the request may write beside it, not over it
         },
         [this] {
             UnprivilegedScope unprivileged;
             v.saveSnapshot();
         },
         [](const std::string& name) {
             EXPECT_EQ(contentOf(name), "keep me");
             std::filesystem::remove(name);
             chmod(".", 0755);
         }},
        {"a directory where the file would go",
         [](const std::string& name) { std::filesystem::create_directory(name); },
         [this] { v.saveSnapshot(); },
         [](const std::string& name) {
             EXPECT_TRUE(std::filesystem::is_directory(name));
             EXPECT_TRUE(std::filesystem::is_empty(name));
             std::filesystem::remove(name);
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        const std::string name = nextName();
        const int number = snapshotCounter + 1;
        fault.arrange(name);
        fault.request();
        EXPECT_EQ(snapshotCounter, number);
        const std::string said = v.footLine();
        EXPECT_EQ(said.rfind("snapshot not saved: ", 0), 0u) << said;
        EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(name + ".part-" + std::to_string(getpid())));
        fault.check(name);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        expectNoLeak();

        const std::string next = nextName();
        v.saveSnapshot();
        const pngfile::Image image = pngfile::read(next);
        ASSERT_TRUE(image.read) << next;
        EXPECT_TRUE(pngfile::pngcheck(next).passed) << next;
        std::filesystem::remove(next);
    }
}

} // namespace
