// What the viewer asks of the window toolkit, which app/ supplies before the viewer exists.
#pragma once

#include "fractal/View.h"

// The toolkit's answers, as plain functions.
struct WindowToolkit {
    int (*windowWidth)();
    int (*windowHeight)();
    void (*bitmapCharacter)(int character); // one glyph of the 8 x 13 font
};

// Makes `toolkit` the one the viewer asks; it must outlive every viewer.
void useWindowToolkit(const WindowToolkit& toolkit);

// The window's current size as the toolkit reports it, never below 1, so
// that no geometry divides by zero while the window is minimised.
int toolkitWindowWidth();
int toolkitWindowHeight();
inline FrameSize toolkitWindowSize() {
    return FrameSize{toolkitWindowWidth(), toolkitWindowHeight()};
}

// Draws one glyph of the 8 x 13 bitmap font at the raster position.
void toolkitBitmapCharacter(int character);
