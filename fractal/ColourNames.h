// What the viewer, the renderer's help and the README call each colouring mode and palette.
#pragma once

// "flat", "parity", "count", ...; null outside 0 .. colourModeCount - 1.
const char* colourModeName(int mode);
// "grey", "HSV", "RGB"; null outside 0 .. paletteCount - 1.
const char* paletteName(int palette);
