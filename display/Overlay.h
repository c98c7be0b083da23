// The pixel overlay: one unit per window pixel, origin top-left, y downward.
#pragma once

// Saves both matrices and loads the overlay projection.
void beginOverlay();
// Restores both matrices; GL_MODELVIEW is the current matrix mode afterwards.
void endOverlay();
