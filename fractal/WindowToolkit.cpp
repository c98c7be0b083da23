// What the viewer asks of the window toolkit, which app/ supplies before the viewer exists.
#include "fractal/WindowToolkit.h"

namespace {

// Until a toolkit is supplied there is no window: a 1 x 1 frame, no text.
int noWindowSize() { return 1; }
void noGlyph(int) {}
const WindowToolkit noToolkit{noWindowSize, noWindowSize, noGlyph};

const WindowToolkit* current = &noToolkit;

int atLeastOne(int size) { return size < 1 ? 1 : size; }

} // namespace

void useWindowToolkit(const WindowToolkit& toolkit) { current = &toolkit; }

int toolkitWindowWidth() { return atLeastOne(current->windowWidth()); }

int toolkitWindowHeight() { return atLeastOne(current->windowHeight()); }

void toolkitBitmapCharacter(int character) { current->bitmapCharacter(character); }
