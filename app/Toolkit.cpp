// GLUT answers for the viewer's toolkit queries.
#include "app/Toolkit.h"

#include "app/Glut.h"

int toolkitWindowWidth() {
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    return w < 1 ? 1 : w;
}

int toolkitWindowHeight() {
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    return h < 1 ? 1 : h;
}

// Drawing also advances the raster position by the glyph's width, so successive calls set a line
// of text.
void toolkitBitmapCharacter(int character) {
    glutBitmapCharacter(GLUT_BITMAP_8_BY_13, character);
}
