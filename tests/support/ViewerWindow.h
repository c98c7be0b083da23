// The test window: the real viewer in a real GLUT window under Xvfb.
#pragma once

#include "fractal/FractalViewer.h"

#include <cstdint>
#include <vector>

class RenderSurface;

namespace testwindow {

// Set up by the test main before any test runs: the window exactly as the
// program opens it (800 x 600, callbacks registered), with the fake clock
// installed at `startMs`.
void open(int* argc, char** argv, uint32_t startMs);

FractalViewer& viewer();

// Lets the toolkit deliver pending events (reshapes above all).
void pumpEvents();

// Resizes the window and waits until the toolkit reports the new size and
// the reshape has reached the viewer.
void resizeTo(int width, int height);

// Back to 800 x 600, the default view and settings (antialiasing off), no
// transition, no line at the foot.
void reset();

// The viewer's view, held in doubles, changed by `change`; the caller then
// calls updateView as every command does.
template <class Change> void changePlainView(Change change) {
    View plain = viewer().view.plain();
    change(plain);
    viewer().view = SteeredView::of(plain);
}

// Render calls until the picture is complete, its transition taken as over
// (the fake clock stands still, and with it a zoom's animation; in the
// program it ends long before a deep picture does). False past a guard
// against a render that never ends, generous for the sanitizer build
// (scripts/test sets FRACTAL_SANITIZED), which runs many times slower.
bool finishRender(FractalViewer& v);

// One display pass as the loop makes it: draw, then swap.
void displayFrame();

// Draws a frame into the back buffer and reads it back, top row first,
// 3 bytes per pixel.
std::vector<uint8_t> drawAndRead(int& width, int& height);

struct Rgb {
    int r, g, b;
};
Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y);

// Uploads a surface's whole pixel buffer into its texture.
void uploadSurface(RenderSurface* surface);

// Fills a surface's pixels and texture with one colour.
void paintSurface(RenderSurface* surface, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

} // namespace testwindow
