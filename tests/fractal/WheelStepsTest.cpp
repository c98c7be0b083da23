// The wheel's steps without a window: a step back the other way returns to the very place, above the switch, below it and across it; any other step zooms as it would.
#include "fractal/WheelSteps.h"

#include "fractal/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr FrameSize window{800, 600};

// One wheel step as the viewer takes it.
void step(SteeredView& v, WheelSteps& steps, PixelPoint at, bool in) {
    const SteeredView before = v;
    ASSERT_TRUE(v.zoomKeeping(at, window, v.geometryIn(window), in));
    steps.taken(before, v, at, window, in);
}

void expectSamePlace(const SteeredView& a, const SteeredView& b) {
    EXPECT_EQ(a.deep(), b.deep());
    EXPECT_EQ(a.plain().centerX, b.plain().centerX);
    EXPECT_EQ(a.plain().centerY, b.plain().centerY);
    EXPECT_EQ(a.plain().viewWidth, b.plain().viewWidth);
    if (!a.deep() || !b.deep())
        return;
    EXPECT_EQ(a.precise().centerX, b.precise().centerX);
    EXPECT_EQ(a.precise().centerY, b.precise().centerY);
    EXPECT_EQ(a.precise().viewWidth, b.precise().viewWidth);
    EXPECT_EQ(a.precise().zoom, b.precise().zoom);
}

SteeredView plainAt(double x, double y, double width) {
    View v;
    v.centerX = x;
    v.centerY = y;
    v.viewWidth = width;
    return SteeredView::of(v);
}

// A view given as location files give it, by its zoom.
SteeredView deepAt(const std::string& x, const std::string& y, const std::string& zoom) {
    PreciseView p;
    p.centerX = x;
    p.centerY = y;
    p.viewWidth.clear();
    p.zoom = zoom;
    return SteeredView::openedAt(p, window);
}

struct Start {
    const char* what;
    SteeredView view;
};

// The start view's centre of 1e-6 has digits that no double at the steps'
// scale holds; the view at 3e-8 crosses the switch at its first step in;
// the deepest carries a thousand digits.
std::vector<Start> starts() {
    return {
        {"the start view", SteeredView{}},
        {"just above the switch", plainAt(-1.25, 0.05, 3e-8)},
        {"1e50",
         deepAt("-1.74995768370609350360221450607069970727110579726252077930242837820286",
                "0.00000000000000000278793706563379402178294753790944364927085054500163", "1e50")},
        {"1e1086", deepAt("-1.7686104930146770745" + std::string(1090, '3'),
                          "0.0012666135038687177" + std::string(1090, '7'), "1E1086")},
    };
}

struct Turn {
    PixelPoint at;
    bool in;
};

struct Sequence {
    const char* what;
    std::vector<Turn> turns;
};

const PixelPoint a{610, 140}, b{35, 577};

const std::vector<Sequence> returning = {
    {"in and out", {{a, true}, {a, false}}},
    {"out and in", {{a, false}, {a, true}}},
    {"twice in, twice out", {{a, true}, {a, true}, {a, false}, {a, false}}},
    {"in at two pointers, out in turn", {{a, true}, {b, true}, {b, false}, {a, false}}},
    {"in, out, out, in", {{b, true}, {b, false}, {b, false}, {b, true}}},
};

TEST(WheelSteps, EveryStepIsUndoneDigitForDigit) {
    for (const Start& start : starts()) {
        for (const Sequence& sequence : returning) {
            SCOPED_TRACE(std::string(start.what) + ", " + sequence.what);
            SteeredView v = start.view;
            WheelSteps steps;
            for (const Turn& turn : sequence.turns)
                step(v, steps, turn.at, turn.in);
            expectSamePlace(v, start.view);
        }
    }
}

// One step in from 3e-8 goes below the switch and one back comes out; forty
// from the start view go far below it, and forty back come to the doubles
// the dive started from.
TEST(WheelSteps, DivesBelowTheSwitchComeBackToTheirDoubles) {
    const SteeredView near = plainAt(-1.25, 0.05, 3e-8);
    SteeredView v = near;
    WheelSteps steps;
    ASSERT_FALSE(v.deep());
    step(v, steps, b, true);
    EXPECT_TRUE(v.deep());
    step(v, steps, b, false);
    EXPECT_FALSE(v.deep());
    expectSamePlace(v, near);

    v = SteeredView{};
    for (int k = 0; k < 40; ++k)
        step(v, steps, a, true);
    ASSERT_TRUE(v.deep());
    for (int k = 0; k < 40; ++k)
        step(v, steps, a, false);
    expectSamePlace(v, SteeredView{});
}

// A step out at another pointer, or after another command moved the view,
// undoes nothing: it zooms out about its own pointer.
TEST(WheelSteps, OnlyAStepBackFromTheLastPlaceUndoesIt) {
    for (const Start& start : starts()) {
        SCOPED_TRACE(start.what);
        SteeredView v = start.view;
        WheelSteps steps;
        step(v, steps, a, true);
        SteeredView expected = v;
        expected.zoomKeeping(b, window, expected.geometryIn(window), false);
        step(v, steps, b, false);
        expectSamePlace(v, expected);
        EXPECT_FALSE(v.samePlace(start.view));

        v = start.view;
        step(v, steps, a, true);
        v.pan(0.25, 0.0, window, v.geometryIn(window));
        expected = v;
        expected.zoomKeeping(a, window, expected.geometryIn(window), false);
        step(v, steps, a, false);
        expectSamePlace(v, expected);
    }
}

// The way back restores the place alone: the colouring chosen meanwhile stays.
TEST(WheelSteps, TheWayBackKeepsTheColouringChosenMeanwhile) {
    for (const Start& start : starts()) {
        SCOPED_TRACE(start.what);
        SteeredView v = start.view;
        WheelSteps steps;
        step(v, steps, a, true);
        v.nextColourMode();
        v.nextPalette();
        step(v, steps, a, false);
        expectSamePlace(v, start.view);
        EXPECT_EQ(v.plain().colourMode, (start.view.plain().colourMode + 1) % colourModeCount);
        EXPECT_EQ(v.plain().paletteIndex, (start.view.plain().paletteIndex + 1) % paletteCount);
        EXPECT_EQ(v.precise().colourMode, v.plain().colourMode);
    }
}

} // namespace
