// What the viewer should show after each user command, and that picture as
// the engine computes it.
#pragma once

#include "fractal/precise/PreciseView.h"
#include "fractal/View.h"
#include "tests/e2e/ImageFiles.h"

#include <cstdint>
#include <vector>

namespace e2e {

// The user-visible state, followed command by command from the default view
// of an 800 x 600 window by the view's own rules: Home is reset(), j
// toggleJulia(), Page Up nextColourMode() and Page Down nextPalette().
struct ExpectedView : View {
    int windowWidth = 800, windowHeight = 600;

    // Mouse releases at window pixel (x, y).
    void zoomIn(int x, int y);
    void zoomOut(int x, int y);
    // A wheel step at window pixel (x, y): the point under it stays put.
    void wheel(int x, int y, bool in);
    // Fractions of the view, as the arrow keys move it.
    void pan(double dx, double dy);
};

// The finished render of a view: 1024 x 1024 texels, 3 bytes each, row 0 at
// the top, every texel the palette colour of its own evaluation.
struct ReferenceTexels {
    std::vector<uint8_t> rgb;
};
ReferenceTexels renderReference(const ExpectedView& view);

// The same for a view below the switch, drawn by the deep engine with the
// given limit, as the viewer draws it.
ReferenceTexels renderDeepReference(const PreciseView& view, long long limit);

// The share of the pixels of `shown`, a window of view.windowWidth x
// view.windowHeight pixels, that the 1024 x 1024 texels can produce when
// stretched over the window with linear filtering: each pixel must lie,
// channel by channel within `tolerance`, between the darkest and the
// brightest of the (up to) 2 x 2 texels that its centre samples. Pixels
// whose sample reaches past the texture's edge are not counted. A picture of
// another size scores 0.
double filteredMatch(const Image& shown, const ReferenceTexels& texels, int windowWidth,
                     int windowHeight, int tolerance = 2);

// A finished render of the right view matches all but a few stray pixels.
// Measured on the default view: a view off by one pixel scores about 0.97,
// the picture of the 2 x 2 pass before the last about 0.996, another
// colouring mode or palette 0.76 at most.
constexpr double matchingShare = 0.999;

} // namespace e2e
