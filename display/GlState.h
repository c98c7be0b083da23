// Every piece of GL state that drawing, uploading and reading back rely on, set in one place.
#pragma once

// Sets the viewport and the perspective projection for a viewport of the
// given size, the model-view matrix looking at the origin, depth testing
// off, texturing and alpha blending on with GL_MODULATE, drawing and reading
// in the back buffer, and rows packed and unpacked at 4-byte alignment (the
// surfaces' rows are 4 bytes a texel, and the viewport width is a multiple
// of 4, so rows of 3-byte pixels need no padding either). The pixel overlay
// of a frame then replaces both matrices for its quads.
void setFrameState(int viewportWidth, int viewportHeight);
