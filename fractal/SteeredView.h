// The view the user steers, at any depth: doubles where they resolve the texels, exact decimal text below the switch.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/View.h"
#include "fractal/precise/PreciseView.h"

#include <optional>

// The most iterations the keys raise a view's limit to.
constexpr long long maxViewerIterations = 100000000;

// The longest limit the plain engine's orbit arrays hold: above the switch,
// a view whose limit is raised past it is drawn by the deep engine.
constexpr long long plainEngineIterationsAtMost = orbitCapacity - 2;

// One value, two representations. Above the switch width the doubles of
// `plain()` are the truth, and every command computes them exactly as View
// does. Below it the view is `precise()`, digit for digit, and `plain()`
// holds its numbers rounded once to doubles, for what only needs doubles
// (the geometry of the frame, the colouring). A zoom in past the switch
// carries the point clicked from the doubles' exact values into decimal; a
// zoom out above the switch, or a reset, goes back to doubles. Each command
// says whether it changed the view: one that would leave the showable
// range is not taken.
class SteeredView {
public:
    // The start view, in doubles.
    SteeredView() = default;
    // A view given on the command line: by its zoom, the frame's height
    // spans 4 / Z. Below the switch it is drawn digit for digit.
    static SteeredView openedAt(const PreciseView& start, FrameSize frame);
    // A view held in doubles, above the switch (tests steer from one).
    static SteeredView of(const View& plain);

    bool deep() const { return below; }
    const View& plain() const { return doubles; }
    // Every digit of the view at any depth: below the switch the digits
    // steered by, above it the doubles' own exact values.
    PreciseView precise() const;

    // The geometry in a frame on the render grid.
    ViewGeometry geometryIn(FrameSize frame) const { return doubles.geometryIn(frame); }
    // The limit the view is drawn with: its own (the width's, or the one
    // it was opened with) doubled by the keys' iterationDoublings, at every
    // depth. The doublings stay through zooms, pans and the Julia switch,
    // so that the detail asked for stays as the user moves; Home, like the
    // start view's other settings, takes them back to none.
    long long iterationLimit() const;
    long long ownIterationLimit() const;
    int iterationDoublings() const { return doublings; }
    // Whether the deep engine draws the view: below the switch, or above it
    // at a limit past the plain engine's.
    bool deepEngineDraws() const;

    // To a view found for the user (a minibrot's), given as a location is:
    // by its zoom, the frame's height spans 4 / Z. At any depth the limit
    // is the target's own doubled, as the keys double it, until it reaches
    // `leastLimit` (or maxViewerIterations): the least that shows the find,
    // whatever doublings the view before it had.
    void jumpTo(const PreciseView& target, FrameSize frame, long long leastLimit);

    // About the plane point under pixel `at` of the view as `shown` in
    // `frame`: the width halves (in) or doubles (out).
    bool zoomIn(PixelPoint at, FrameSize frame, const ViewGeometry& shown);
    // Where the old view lies in the new one, for the transition; nothing
    // when the zoom is not taken.
    std::optional<ZoomOutView> zoomOut(PixelPoint at, FrameSize frame, const ViewGeometry& shown);
    // The wheel's zoom: the width halves (in) or doubles, and the plane
    // point under pixel `at` stays under it. It switches engines at the
    // same widths as the clicks do.
    bool zoomKeeping(PixelPoint at, FrameSize frame, const ViewGeometry& shown, bool zoomIn);
    // By fractions of the view's width and height as shown.
    bool pan(double dx, double dy, FrameSize frame, const ViewGeometry& shown);
    // Whether both lie at the same place, digit for digit: centre, extent
    // and the side of the switch they are drawn on.
    bool samePlace(const SteeredView& other) const;
    // To `other`'s place exactly; the set, the colouring and the limits stay.
    void takePlaceOf(const SteeredView& other);
    // Back to the start view's area and limits, in doubles; the set and the
    // colouring stay.
    void reset();
    // Into the Julia set of the centre, or back to the Mandelbrot point
    // whose Julia set was shown; below the switch the constant keeps every
    // digit of the centre.
    void toggleJulia();
    void nextColourMode();
    void nextPalette();
    // The colouring stage's settings, the same above and below the switch.
    const ColourStyle& style() const { return doubles.style; }
    void setStyle(const ColourStyle& style);
    // The limit doubled or halved, between the view's own limit and
    // maxViewerIterations; false at either end.
    bool moreIterations();
    bool fewerIterations();

private:
    // Below the switch from now on: `exact` is the view, `plain` its doubles.
    void goDeep(const PreciseView& exact);

    View doubles;
    PreciseView digits;
    bool below = false;
    int doublings = 0;
};
