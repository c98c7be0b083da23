// A long seeded random sequence of input, reshapes, frames and clock jumps against the real viewer.
#include "app/Glut.h"
#include "app/InputMap.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"
#include "fractal/precise/Location.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// FRACTAL_SOAK_SEED is read as decimal, and text that is no number gives 0, which is still a
// usable seed. Without the variable each run draws a new seed, so the printed one is the only way
// back to a failing sequence.
uint64_t soakSeed() {
    if (const char* s = std::getenv("FRACTAL_SOAK_SEED"))
        return std::strtoull(s, nullptr, 10);
    return std::random_device{}();
}

long soakEvents() {
    if (const char* s = std::getenv("FRACTAL_SOAK_EVENTS"))
        return std::strtol(s, nullptr, 10);
    return 100000;
}

// One generator makes every choice, so a seed replays a run only while the draws keep their number
// and order: adding, dropping or moving a pick changes everything after it. The standard leaves
// the distribution's algorithm open, so another standard library may turn the same seed into other
// events.
class Soak {
public:
    explicit Soak(uint64_t seed) : rng(seed) {}

    // The bounds are cumulative percentages: 30 % mouse, 20 % keys, 12 % special keys, 3 %
    // reshapes, 15 % idle calls, 1 % frames, 2 % event pumping and the remaining 17 % clock
    // changes. A kind of 63, for example, is past 62 and below 65, so it reshapes.
    void step() {
        const int kind = pick(0, 99);
        if (kind < 30)
            mouse();
        else if (kind < 50)
            key();
        else if (kind < 62)
            specialKey();
        else if (kind < 65)
            reshape();
        else if (kind < 80)
            onIdle();
        else if (kind < 81)
            testwindow::displayFrame();
        else if (kind < 83)
            testwindow::pumpEvents();
        else
            clock();
    }

    // Keys passed on to the viewer, counted so that the test can hold them against the files found
    // at the end.
    int snapshotsAsked = 0;
    int locationsAsked = 0;

private:
    // Both ends are included, so an index into n elements is drawn with pick(0, n - 1).
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    void mouse() {
        const int button = pick(0, 7);
        const int state = pick(0, 1);
        // The range reaches below zero and up to 3000, so many clicks fall outside the window.
        const int x = pick(-500, 3000), y = pick(-500, 3000);
        switch (mouseCommand(button, state, pick(0, 7))) {
        case MouseCommand::zoomIn: v.zoomIn(x, y); break;
        case MouseCommand::zoomOut: v.zoomOut(x, y); break;
        case MouseCommand::wheelIn: v.wheelZoom(x, y, true); break;
        case MouseCommand::wheelOut: v.wheelZoom(x, y, false); break;
        case MouseCommand::none: break;
        }
    }

    void key() {
        int k = pick(0, 255);
        if (k == 3 || k == 27) // the two keys that end the program
            k = 'j';
        // Letters that act come up often enough to matter.
        if (pick(0, 3) == 0)
            k = "fjpsnlhFJPSNLH"[pick(0, 13)];
        // Of 100000 events some 20000 are keys and about 4 % of those are p or P, roughly 830;
        // keeping one in ten leaves about 83. The product is taken in long because 32767 x 100000
        // does not fit an int.
        if (std::tolower(k) == 'p') {
            // Snapshots are slow next to everything else: keep them to about
            // a hundred a run. One of a size no real window reaches would
            // only measure the allocator.
            if (pick(0, 9) != 0 ||
                static_cast<long>(v.windowWidth) * v.windowHeight > 2000L * 2000L)
                return;
            // Counted only past the return above, since a skipped key never reaches onKeyboard.
            ++snapshotsAsked;
        }
        locationsAsked += std::tolower(k) == 'l';
        onKeyboard(static_cast<unsigned char>(k), 0, 0);
    }

    void specialKey() {
        static const int keys[] = {GLUT_KEY_F1,
                                   GLUT_KEY_F5,
                                   GLUT_KEY_F12,
                                   GLUT_KEY_LEFT,
                                   GLUT_KEY_UP,
                                   GLUT_KEY_RIGHT,
                                   GLUT_KEY_DOWN,
                                   GLUT_KEY_PAGE_UP,
                                   GLUT_KEY_PAGE_DOWN,
                                   GLUT_KEY_HOME,
                                   GLUT_KEY_END,
                                   GLUT_KEY_INSERT,
                                   0,
                                   -1,
                                   1000};
        // The last three entries, 0, -1 and 1000, are no GLUT key codes and stand for keys the
        // handler does not know.
        onSpecial(keys[pick(0, sizeof keys / sizeof keys[0] - 1)], 0, 0);
    }

    // Calls the handler directly without asking GLUT to resize the window. Width and height are
    // drawn separately, so shapes such as 0 x 100000 come up too.
    void reshape() {
        static const int sizes[] = {0, 1, 2, 3, 7, 599, 600, 801, 1024, 4000, 32767, 100000};
        const int n = sizeof sizes / sizeof sizes[0];
        onReshape(sizes[pick(0, n - 1)], sizes[pick(0, n - 1)]);
    }

    // One call in twenty jumps half the range and one lands within 3000 of the top, from where a
    // later advance can carry the 32-bit counter past zero. The other eighteen move it by at most
    // 3000.
    void clock() {
        const int kind = pick(0, 19);
        if (kind == 0)
            fakeclock::advance(0x80000000u); // half the counter's range at once
        else if (kind == 1)
            fakeclock::set(0xFFFFFFFFu - static_cast<uint32_t>(pick(0, 3000))); // near the wrap
        else
            fakeclock::advance(static_cast<uint32_t>(pick(0, 3000)));
    }

    std::mt19937_64 rng;
    FractalViewer& v = testwindow::viewer();
};

void expectViewerInvariants(const FractalViewer& v) {
    EXPECT_GE(v.evalParams().maxIterations, 256);
    EXPECT_LE(v.evalParams().maxIterations, 4096);
    EXPECT_GE(v.view.plain().colourMode, 0);
    EXPECT_LE(v.view.plain().colourMode, 7);
    EXPECT_GE(v.view.plain().paletteIndex, 0);
    EXPECT_LE(v.view.plain().paletteIndex, 2);
    // Infinity would pass the comparison with zero, hence the separate finiteness check.
    EXPECT_TRUE(std::isfinite(v.view.plain().viewWidth) && v.view.plain().viewWidth > 0);
    EXPECT_TRUE(std::isfinite(v.geometry.viewHeight) && v.geometry.viewHeight > 0);
    // These four compare doubles exactly, so they hold only if the viewer derives its geometry
    // with equivalent arithmetic from the current view. A view changed without its geometry being
    // recomputed fails here.
    EXPECT_EQ(v.geometry.originX, v.view.plain().centerX - v.view.plain().viewWidth * 0.5);
    EXPECT_EQ(v.geometry.originY, v.view.plain().centerY - v.geometry.viewHeight * 0.5);
    // 0.0009765625 is 1/1024, a power of two: a view 4 wide has a step of 0.00390625.
    EXPECT_EQ(v.geometry.stepX, v.view.plain().viewWidth * 0.0009765625);
    EXPECT_EQ(v.geometry.stepY, v.geometry.viewHeight * 0.0009765625);
}

TEST(Soak, RandomInputLeavesTheViewerSound) {
    ScratchDir dir;
    const uint64_t seed = soakSeed();
    const long events = soakEvents();
    std::printf("soak seed %llu, %ld events (replay: FRACTAL_SOAK_SEED=%llu)\n",
                static_cast<unsigned long long>(seed), events,
                static_cast<unsigned long long>(seed));
    // Flushed before the first event so that the seed is on record even if the run crashes.
    std::fflush(stdout);

    testwindow::reset();
    Soak soak(seed);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < events; ++i) {
        soak.step();
        // The invariants are checked only every thousandth event, so the event named in such a
        // failure may come up to 999 after its cause. Failures raised by an event itself stop the
        // loop at once.
        if (i % 1000 == 0)
            expectViewerInvariants(testwindow::viewer());
        if (testing::Test::HasFailure())
            FAIL() << "after event " << i << " of seed " << seed;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %ld events in %.1f s, %d snapshots asked\n", events, seconds,
                soak.snapshotsAsked);

    FractalViewer& v = testwindow::viewer();
    expectViewerInvariants(v);

    // Every snapshot that was written must be a complete, valid PNG, and
    // every location a file that reads back.
    int snapshots = 0, locations = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Whatever does not start with this prefix is taken for a snapshot, so a stray file fails
        // both pngcheck and the count.
        if (name.rfind("location_", 0) == 0) {
            ++locations;
            std::ifstream in(entry.path());
            // The extra parentheses keep this from being parsed as a function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            Location location;
            std::string error;
            EXPECT_TRUE(parseLocation(text, location, error)) << name << ": " << error;
            continue;
        }
        ++snapshots;
        const std::string command = "pngcheck -q '" + entry.path().string() + "' >/dev/null";
        // A non-zero status also results when pngcheck is not installed, so the test needs it on
        // the path.
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
    // Equal counts also show that no file replaced another: two snapshots under one name would
    // leave one file too few.
    EXPECT_EQ(snapshots, soak.snapshotsAsked);
    EXPECT_EQ(locations, soak.locationsAsked);

    // Back in a real window, a new render completes.
    if (v.fullScreen)
        v.toggleFullScreen();
    // Gives window changes still pending, such as leaving full screen, a chance to arrive before
    // the resize.
    for (int i = 0; i < 100; ++i) {
        testwindow::pumpEvents();
        onIdle();
    }
    testwindow::resizeTo(800, 600);
    // The size is asked of GLUT because a window manager may grant something other than 800 x 600.
    // At exactly that size a view 4 wide must be 600 * 4 / 800 = 3 high.
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    EXPECT_EQ(v.geometry.viewHeight, h * v.view.plain().viewWidth / w);
    // With no transition running, renderStep gets its full budget.
    v.transition.transitionActive = false;
    // A guard against a render that never ends, not a measure of speed:
    // each step is paced by the clock, and a wide view of a Julia set left
    // by one seed took 233 of them under Mesa's software renderer.
    for (int call = 0; call < 5000 && !v.scan.renderDone; ++call)
        v.renderStep();
    EXPECT_TRUE(v.scan.renderDone);
}

} // namespace
