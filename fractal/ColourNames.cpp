// What the viewer, the renderer's help and the README call each colouring mode and palette.
#include "fractal/ColourNames.h"

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"

namespace {

// Short enough for the foot of a 320-pixel-wide window with the palette's.
const char* const modeNames[colourModeCount] = {
    "flat",              // one colour for every escape: looks blank
    "parity",            // odd and even counts
    "count",             // the count through the palette
    "smoothed count",    // without the count's bands
    "count over limit",  // the count as a share of the limit
    "count, evens by 4", // the start mode
    "count, evens by 32",
    "distance estimate", // the boundary alone
};

const char* const paletteNames[paletteCount] = {"grey", "HSV", "RGB"};

} // namespace

const char* colourModeName(int mode) {
    return mode >= 0 && mode < colourModeCount ? modeNames[mode] : nullptr;
}

const char* paletteName(int palette) {
    return palette >= 0 && palette < paletteCount ? paletteNames[palette] : nullptr;
}
