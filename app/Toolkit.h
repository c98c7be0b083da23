// What the viewer asks of the window toolkit outside app/; app/ answers with GLUT.
#pragma once

// The window's current size as the toolkit reports it, never below 1, so
// that no geometry divides by zero while the window is minimised.
int toolkitWindowWidth();
int toolkitWindowHeight();

// Draws one glyph of the 8 x 13 bitmap font at the raster position.
void toolkitBitmapCharacter(int character);
