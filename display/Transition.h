// Zoom transitions: the surfaces' roles, the motions of both quads and the progress of a frame.
#pragma once

#include "fractal/View.h"

class RenderSurface;

// The two images of a zoom and where it stands in time. Outside a
// transition only the front surface is shown.
struct ZoomTransition {
    RenderSurface* frontSurface = nullptr; // rendered into; drawn on top when zooming in
    RenderSurface* backSurface = nullptr;  // the image shown before the zoom
    bool transitionActive = false;
    bool zoomingOut = false;      // the direction of the running zoom
    double transitionStart = 0.0; // clock seconds at its start
    double transitionSeconds = 2.0;
    // The running transition is a wheel step's, which a further step takes
    // up where it stands.
    bool byWheel = false;
};

// Start and end of the five quantities of a moving quad, in overlay pixels
// (origin top-left, y downward) and opacity 0..1.
struct Motion {
    float startX, endX;
    float startY, endY;
    float startW, endW;
    float startH, endH;
    float startAlpha, endAlpha;
};

struct ZoomMotions {
    Motion back;  // the image shown before the zoom
    Motion front; // the new image
};

// The new image starts as the half-size rectangle around the clamped click
// (x, y) and grows to fill the window; the old one grows to twice its size.
ZoomMotions zoomInMotions(int windowW, int windowH, int x, int y);

// A jump deeper by far more than 2x toward the window point (x, y): the
// old image grows `shown` times about it, bringing it to the centre, and
// the new one grows from the window shrunk `shown` times about it. Past a
// few zooms the old image shows nothing more, so the caller caps `shown`.
ZoomMotions jumpMotions(int windowW, int windowH, double x, double y, double shown);

// A quad's place in overlay pixels: its top-left corner and its size.
struct QuadPlace {
    double x, y, w, h;
};

// `place` scaled by `factor` about the window point (x, y), which keeps its
// place: how a wheel step moves what the window shows.
QuadPlace scaledAbout(const QuadPlace& place, double x, double y, double factor);

// A wheel step: the old image moves from `from` (at opacity `fromAlpha`) to
// `to`, and the new image, which fills the window at the end, starts where
// its view lies over the old image at `from`. Zooming in, the old image
// stays opaque underneath and the new one fades in on top; zooming out, the
// new one lies opaque underneath and the old one fades out on top.
ZoomMotions wheelMotions(int windowW, int windowH, const QuadPlace& from, double fromAlpha,
                         const QuadPlace& to, bool zoomingOut);

// The old image shrinks to half size about the click (x, y) and fades out;
// the new one shrinks from twice the window size to fill it.
ZoomMotions zoomOutMotions(int windowW, int windowH, int x, int y, const ZoomOutView& view);

// One frame's place in a transition.
struct TransitionFrame {
    float eased; // smoothstep of the linear progress: positions and sizes
    float fade;  // square of the linear progress: opacities
    bool ended;  // the progress passed 1; this frame shows no transition
};

TransitionFrame transitionFrame(float clockSeconds, double transitionStart,
                                double transitionSeconds);
