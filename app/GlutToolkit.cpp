// GLUT's answers to what the viewer asks of the window toolkit.
#include "app/GlutToolkit.h"

#include "app/Glut.h"

namespace {

int windowWidth() { return glutGet(GLUT_WINDOW_WIDTH); }
int windowHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }
void bitmapCharacter(int character) { glutBitmapCharacter(GLUT_BITMAP_8_BY_13, character); }

} // namespace

const WindowToolkit glutToolkit{windowWidth, windowHeight, bitmapCharacter};
