// Mouse buttons and keys mapped to the viewer's commands, apart from the window callbacks.
#include "app/InputMap.h"

#include "app/Glut.h"

#include <cctype>

// Turns GLUT's raw button, state and key numbers into command values, and touches neither the
// viewer nor the window itself. The input callbacks ask here and carry out the answer; input
// without a meaning becomes none, which they pass over. A mouse event is sifted in a fixed order,
// presses first, then the wheel, then Shift or the right button, so a wheel step with Shift held
// is still a wheel command.
MouseCommand mouseCommand(int button, int state, int modifiers) {
    if (state != GLUT_UP)
        return MouseCommand::none;
    if (button == wheelUpButton)
        return MouseCommand::wheelIn;
    if (button == wheelDownButton)
        return MouseCommand::wheelOut;
    // Shift is the only modifier that counts; Ctrl and Alt change nothing.
    if ((modifiers & GLUT_ACTIVE_SHIFT) || button == GLUT_RIGHT_BUTTON)
        return MouseCommand::zoomOut;
    // Left, middle and any further button.
    return MouseCommand::zoomIn;
}

bool endsProgram(unsigned char key) { return key == 3 || key == 27; }

KeyCommand keyCommand(int key) {
    // tolower needs a value that an unsigned char can hold, or EOF. onKeyboard hands on an
    // unsigned char, so 'F' (70) becomes 'f' (102), while signs pass through unchanged.
    switch (std::tolower(key)) {
    case 'f': return KeyCommand::toggleFullScreen;
    case 'j': return KeyCommand::toggleJulia;
    case 'p': return KeyCommand::saveSnapshot;
    case 's': return KeyCommand::toggleStats;
    case 'n': return KeyCommand::findMinibrot;
    case 'l': return KeyCommand::saveLocation;
    case 'h': return KeyCommand::toggleHelp;
    case '+':
    case '=': return KeyCommand::moreIterations;
    case '-': return KeyCommand::fewerIterations;
    case 'c': return KeyCommand::nextColouring;
    case 'g': return KeyCommand::nextGradient;
    case ']': return KeyCommand::denser;
    case '[': return KeyCommand::sparser;
    case '.': return KeyCommand::offsetOn;
    case ',': return KeyCommand::offsetBack;
    case 'y': return KeyCommand::toggleCycling;
    case '\'': return KeyCommand::lightCounterClockwise;
    case ';': return KeyCommand::lightClockwise;
    case 'a': return KeyCommand::toggleAntialiasing;
    default: return KeyCommand::none;
    }
}

// GLUT numbers its special keys in a range that overlaps the characters: GLUT_KEY_RIGHT is 102,
// which is also 'f'. One switch for both could not tell them apart.
KeyCommand specialKeyCommand(int key) {
    switch (key) {
    case GLUT_KEY_LEFT: return KeyCommand::panLeft;
    case GLUT_KEY_UP: return KeyCommand::panUp;
    case GLUT_KEY_RIGHT: return KeyCommand::panRight;
    case GLUT_KEY_DOWN: return KeyCommand::panDown;
    case GLUT_KEY_PAGE_UP: return KeyCommand::nextColourMode;
    case GLUT_KEY_PAGE_DOWN: return KeyCommand::nextPalette;
    case GLUT_KEY_HOME: return KeyCommand::resetView;
    case GLUT_KEY_F1: return KeyCommand::toggleHelp;
    default: return KeyCommand::none;
    }
}
