// The view of the plane that the user steers, and the rules by which it changes.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/ViewGeometry.h"
#include "fractal/colouring/ColourStyle.h"

// A size in pixels: the window's, or an output image's.
struct FrameSize {
    int width, height;
};

// A pixel of the frame, counted from its top-left corner.
struct PixelPoint {
    int x, y;
};

// Where a zoom out leaves the old view: the view just computed after the
// zoom, and the centre before it, which the transition's quads are placed by.
struct ZoomOutView {
    double oldCenterX, oldCenterY;
    double originX, originY;
    double viewWidth, viewHeight;
};

// What is shown, independent of any window: the plane's centre and width,
// which set, and how it is coloured. A default View is the start view.
// Every change keeps the view showable: a command that would leave the
// range where doubles tell the texels apart is not taken and returns false.
struct View {
    double centerX = -0.5;
    double centerY = 0.000001; // just off the real axis
    double viewWidth = 4.0;
    bool juliaMode = false;
    double juliaX = 0.0, juliaY = 0.0; // the Julia constant
    int colourMode = static_cast<int>(ColourMode::oddEvenBy4);
    int paletteIndex = 1;
    ColourStyle style;        // a named colouring, where it replaces the palette modes
    int iterationScale = 160; // iterations per decade of zoom
    int bailout = 4;          // escape radius squared
    int fixedIterations = 0;  // 0: the limit follows the width

    // 256 to 4096 by the width, or the fixed limit.
    int iterationLimit() const;

    // The geometry in a frame of the given size, on the given grid.
    ViewGeometry geometryIn(FrameSize frame, GridSize grid = renderGrid) const;

    // Recentres on the plane point under pixel `at` of the view as last
    // shown (`shown`, in a frame of `frame`) and halves or doubles the width.
    bool zoomInAbout(PixelPoint at, FrameSize frame, const ViewGeometry& shown);
    bool zoomOutAbout(PixelPoint at, FrameSize frame, const ViewGeometry& shown);
    // The wheel's zoom: the width halves (in) or doubles, and the plane
    // point under pixel `at` stays under it.
    bool zoomKeepingPoint(PixelPoint at, FrameSize frame, const ViewGeometry& shown, bool zoomIn);

    // Moves the centre by fractions of the view's width and of its height
    // as last shown.
    bool pan(double dx, double dy, FrameSize frame, const ViewGeometry& shown);

    // Back to the start view's area and limits; the set and the colouring stay.
    void reset();

    // Into the Julia set of the centre, or back to the Mandelbrot point whose
    // Julia set was shown, at the current width.
    void toggleJulia();

    void nextColourMode();
    void nextPalette();
};

// Into the Julia set of the centre, or back to the Mandelbrot point whose
// Julia set was shown: the one rule for a view in doubles and for one in
// decimal text, whose fields bear the same names.
template <class AnyView> AnyView& switchJulia(AnyView& view) {
    view.juliaMode = !view.juliaMode;
    if (view.juliaMode) {
        view.juliaX = view.centerX;
        view.juliaY = view.centerY;
    } else {
        view.centerX = view.juliaX;
        view.centerY = view.juliaY;
    }
    return view;
}

// A zoom in never centres on a point outside the inner half of the frame.
PixelPoint clampZoomClick(FrameSize frame, PixelPoint click);

// What the evaluator needs to colour `view` laid out as `geometry`.
EvalParams evalParams(const View& view, const ViewGeometry& geometry);
