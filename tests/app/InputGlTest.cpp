// Keys and mouse buttons on the real viewer in its window: what each command
// changes, and which commands restart the render.
#include "app/Glut.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"
#include "fractal/Palette.h"
#include "snapshot/SnapshotName.h"
#include "tests/app/WindowEvents.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Everything that a command of the keyboard or the mouse may change.
struct Observed {
    bool fullScreen, juliaMode, showStats, antialiasing;
    int snapshots;
    int colourMode, paletteIndex;
    double centerX, centerY, viewWidth;
};

Observed observe(const FractalViewer& v) {
    return Observed{v.fullScreen,
                    v.view.plain().juliaMode,
                    v.showStats,
                    v.antialiasing,
                    snapshotCounter,
                    v.view.plain().colourMode,
                    v.view.plain().paletteIndex,
                    v.view.plain().centerX,
                    v.view.plain().centerY,
                    v.view.plain().viewWidth};
}

void expectSame(const Observed& actual, const Observed& expected) {
    EXPECT_EQ(actual.fullScreen, expected.fullScreen);
    EXPECT_EQ(actual.juliaMode, expected.juliaMode);
    EXPECT_EQ(actual.showStats, expected.showStats);
    EXPECT_EQ(actual.antialiasing, expected.antialiasing);
    EXPECT_EQ(actual.snapshots, expected.snapshots);
    EXPECT_EQ(actual.colourMode, expected.colourMode);
    EXPECT_EQ(actual.paletteIndex, expected.paletteIndex);
    EXPECT_DOUBLE_EQ(actual.centerX, expected.centerX);
    EXPECT_DOUBLE_EQ(actual.centerY, expected.centerY);
    EXPECT_DOUBLE_EQ(actual.viewWidth, expected.viewWidth);
}

// Puts the render in the state of a finished one, so that a restart shows.
void finishRender(FractalViewer& v) {
    v.scan.renderDone = true;
    v.scan.blockSize = 0;
    v.scan.blockStep = 1;
    v.scan.skipMask = 1;
    v.scan.scanX = 0;
    v.scan.scanY = 0;
}

bool renderRestarted(const FractalViewer& v) {
    return !v.scan.renderDone && v.scan.blockSize == 8 && v.scan.blockStep == 8 &&
           v.scan.skipMask == 0;
}

class Input : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }
    void TearDown() override { testwindow::reset(); }
    FractalViewer& v = testwindow::viewer();
    ScratchDir dir; // "p" writes into the working directory
};

enum class Effect { nothing, fullScreen, julia, snapshot, stats, antialiasing };

struct KeyCase {
    int key;
    Effect effect;
    bool restarts;
};

const KeyCase keyCases[] = {
    {'f', Effect::fullScreen, true},    {'F', Effect::fullScreen, true},
    {'j', Effect::julia, true},         {'J', Effect::julia, true},
    {'p', Effect::snapshot, false},     {'P', Effect::snapshot, false},
    {'s', Effect::stats, false},        {'S', Effect::stats, false},
    {'a', Effect::antialiasing, false}, {'A', Effect::antialiasing, false},
    {'b', Effect::nothing, false},      {'q', Effect::nothing, false},
    {'x', Effect::nothing, false},      {'Z', Effect::nothing, false},
    {'1', Effect::nothing, false},      {' ', Effect::nothing, false},
    {'\r', Effect::nothing, false},     {0, Effect::nothing, false},
    {3, Effect::nothing, false},  // Ctrl-C and Escape end the program in
    {27, Effect::nothing, false}, // onKeyboard; the viewer ignores them
    {200, Effect::nothing, false},      {255, Effect::nothing, false},
};

TEST_F(Input, EachOrdinaryKeyGivesItsCommand) {
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        testwindow::reset();
        finishRender(v);
        Observed expected = observe(v);
        switch (c.effect) {
        case Effect::nothing: break;
        case Effect::fullScreen: expected.fullScreen = !expected.fullScreen; break;
        case Effect::julia: expected.juliaMode = !expected.juliaMode; break;
        case Effect::snapshot: ++expected.snapshots; break;
        case Effect::stats: expected.showStats = !expected.showStats; break;
        case Effect::antialiasing: expected.antialiasing = !expected.antialiasing; break;
        }
        v.handleKey(c.key);
        expectSame(observe(v), expected);
        EXPECT_EQ(renderRestarted(v), c.restarts);
    }
}

TEST_F(Input, KeyboardCallbackPassesOrdinaryKeysToTheViewer) {
    onKeyboard('S', 10, 20);
    EXPECT_TRUE(v.showStats);
    onKeyboard('j', 0, 0);
    EXPECT_TRUE(v.view.plain().juliaMode);
}

struct SpecialCase {
    const char* what;
    int key;
    double centerX, centerY, viewWidth;
    int colourMode, paletteIndex;
    bool restarts;
};

// From the view centred on (0.25, 0.5) with width 2 and height 1.5: a
// quarter is 0.5 across and 0.375 down; all sums are exact.
const SpecialCase specialCases[] = {
    {"left", GLUT_KEY_LEFT, -0.25, 0.5, 2.0, 5, 1, true},
    {"up", GLUT_KEY_UP, 0.25, 0.125, 2.0, 5, 1, true},
    {"right", GLUT_KEY_RIGHT, 0.75, 0.5, 2.0, 5, 1, true},
    {"down", GLUT_KEY_DOWN, 0.25, 0.875, 2.0, 5, 1, true},
    {"page up", GLUT_KEY_PAGE_UP, 0.25, 0.5, 2.0, 6, 1, true},
    {"page down", GLUT_KEY_PAGE_DOWN, 0.25, 0.5, 2.0, 5, 2, true},
    {"home", GLUT_KEY_HOME, -0.5, 0.000001, 4.0, 5, 1, true},
    {"end", GLUT_KEY_END, 0.25, 0.5, 2.0, 5, 1, false},
    {"insert", GLUT_KEY_INSERT, 0.25, 0.5, 2.0, 5, 1, false},
    {"F1", GLUT_KEY_F1, 0.25, 0.5, 2.0, 5, 1, false},
    {"F12", GLUT_KEY_F12, 0.25, 0.5, 2.0, 5, 1, false},
    {"left shift", GLUT_KEY_SHIFT_L, 0.25, 0.5, 2.0, 5, 1, false},
    {"left ctrl", GLUT_KEY_CTRL_L, 0.25, 0.5, 2.0, 5, 1, false},
    {"left alt", GLUT_KEY_ALT_L, 0.25, 0.5, 2.0, 5, 1, false},
};

TEST_F(Input, EachSpecialKeyGivesItsCommand) {
    for (const SpecialCase& c : specialCases) {
        SCOPED_TRACE(c.what);
        testwindow::reset();
        testwindow::changePlainView([&](View& p) {
            p.centerX = 0.25;
            p.centerY = 0.5;
            p.viewWidth = 2.0;
        });
        v.updateView();
        ASSERT_EQ(v.geometry.viewHeight, 1.5);
        finishRender(v);
        Observed expected = observe(v);
        expected.centerX = c.centerX;
        expected.centerY = c.centerY;
        expected.viewWidth = c.viewWidth;
        expected.colourMode = c.colourMode;
        expected.paletteIndex = c.paletteIndex;

        onSpecial(c.key, 0, 0);
        expectSame(observe(v), expected);
        EXPECT_EQ(renderRestarted(v), c.restarts);
        PaletteEntry built[paletteSize] = {};
        generatePalette(c.paletteIndex, built);
        EXPECT_EQ(std::memcmp(v.palette, built, sizeof built), 0) << "palette not rebuilt";
    }
}

TEST_F(Input, PageUpAndPageDownCycle) {
    for (int mode : {6, 7, 0, 1}) {
        v.handleSpecialKey(GLUT_KEY_PAGE_UP);
        EXPECT_EQ(v.view.plain().colourMode, mode);
    }
    for (int palette : {2, 0, 1}) {
        v.handleSpecialKey(GLUT_KEY_PAGE_DOWN);
        EXPECT_EQ(v.view.plain().paletteIndex, palette);
    }
}

TEST(ProgramEnd, EscapeAndCtrlCExitWithStatusZero) {
    // A forked copy of a process with a GL context is not safe; re-run the
    // test binary instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(onKeyboard(27, 0, 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(onKeyboard(3, 0, 0), testing::ExitedWithCode(0), "");
}

enum class Zoom { in, out };

struct ClickCase {
    const char* what;
    unsigned int xButton; // X numbers buttons from 1; the wheel is 4 and 5
    unsigned int modifiers;
    Zoom zoom;
};

using namespace windowevents;

// Clicks travel through the X server into the toolkit, which reads the
// modifiers from the event and calls onMouse.
const ClickCase clickCases[] = {
    {"left", 1, 0, Zoom::in},
    {"middle", 2, 0, Zoom::in},
    {"right", 3, 0, Zoom::out},
    {"shift left", 1, shift, Zoom::out},
    {"shift middle", 2, shift, Zoom::out},
    {"shift right", 3, shift, Zoom::out},
    {"ctrl left", 1, ctrl, Zoom::in},
    {"alt left", 1, alt, Zoom::in},
    // The toolkit reports Caps Lock as Shift, so a click with it on zooms out.
    {"caps lock left", 1, capsLock, Zoom::out},
    {"button 8", 8, 0, Zoom::in},
};

TEST_F(Input, ButtonReleaseZoomsOnceAboutThePointer) {
    for (const ClickCase& c : clickCases) {
        SCOPED_TRACE(c.what);
        testwindow::reset();
        finishRender(v);
        const Observed before = observe(v);
        sendButton(c.xButton, true, c.modifiers, 300, 200);
        expectSame(observe(v), before);
        EXPECT_FALSE(renderRestarted(v)) << "a press alone must not act";

        sendButton(c.xButton, false, c.modifiers, 300, 200);
        // One zoom, never two: the width is halved or doubled exactly once,
        // and the new centre is the point that was under (300, 200).
        Observed expected = before;
        expected.viewWidth = c.zoom == Zoom::in ? 2.0 : 8.0;
        expected.centerX = 300.0 / 800.0 * 4.0 - 2.5;
        expected.centerY = 200.0 / 600.0 * 3.0 + (before.centerY - 3.0 * 0.5);
        expectSame(observe(v), expected);
        EXPECT_TRUE(renderRestarted(v));
        EXPECT_TRUE(v.transition.transitionActive);
        EXPECT_EQ(v.transition.zoomingOut, c.zoom == Zoom::out);
    }
}

// The plane point under window pixel (x, y) of the view as last shown.
struct PlanePoint {
    double x, y;
};

PlanePoint pointUnder(const FractalViewer& v, int x, int y) {
    const ViewGeometry& g = v.geometry;
    return PlanePoint{g.originX + x / 800.0 * v.view.plain().viewWidth,
                      g.originY + y / 600.0 * g.viewHeight};
}

struct WheelCase {
    const char* what;
    int x, y;
    unsigned int modifiers;
};

// Off-centre, in a corner (where a click would be clamped) and at the
// centre; Shift, which turns a click into a zoom out, leaves the wheel alone.
const WheelCase wheelCases[] = {
    {"off centre", 610, 140, 0},
    {"near a corner", 3, 596, 0},
    {"the centre", 400, 300, 0},
    {"with Shift", 170, 420, shift},
};

// Two steps in and two out through the X server: the point under the
// pointer stays under it at every step, and the view comes back exactly,
// although the start view's centre of 1e-6 has digits that doubles at the
// scale of the steps cannot carry.
TEST_F(Input, WheelStepsZoomAboutThePointerAndBackExactly) {
    const unsigned int buttons[] = {4, 4, 5, 5}; // X's wheel up, up, down, down
    const double widths[] = {2.0, 1.0, 2.0, 4.0};
    for (const WheelCase& c : wheelCases) {
        SCOPED_TRACE(c.what);
        testwindow::reset();
        const View start = v.view.plain();
        const PlanePoint under = pointUnder(v, c.x, c.y);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "step " << k + 1);
            finishRender(v);
            sendButton(buttons[k], true, c.modifiers, c.x, c.y);
            EXPECT_FALSE(renderRestarted(v)) << "a press alone must not act";
            sendButton(buttons[k], false, c.modifiers, c.x, c.y);
            EXPECT_EQ(v.view.plain().viewWidth, widths[k]);
            const PlanePoint now = pointUnder(v, c.x, c.y);
            EXPECT_NEAR(now.x, under.x, 1e-12);
            EXPECT_NEAR(now.y, under.y, 1e-12);
            EXPECT_TRUE(renderRestarted(v));
            EXPECT_TRUE(v.transition.transitionActive);
            EXPECT_EQ(v.transition.zoomingOut, buttons[k] == 5);
        }
        EXPECT_EQ(v.view.plain().centerX, start.centerX);
        EXPECT_EQ(v.view.plain().centerY, start.centerY);
    }
}

} // namespace
