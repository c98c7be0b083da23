// Mouse buttons mapped to zoom commands, apart from the window callbacks.
#include "app/InputMap.h"

#include "app/Glut.h"

MouseCommand mouseCommand(int button, int state, int modifiers) {
    if (state != GLUT_UP)
        return MouseCommand::none;
    // Shift is the only modifier that counts; Ctrl and Alt change nothing.
    if ((modifiers & GLUT_ACTIVE_SHIFT) || button == GLUT_RIGHT_BUTTON ||
        button == wheelDownButton)
        return MouseCommand::zoomOut;
    // Left, middle, wheel up and any further button.
    return MouseCommand::zoomIn;
}
