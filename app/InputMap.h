// Mouse buttons and keys mapped to the viewer's commands, apart from the window callbacks.
#pragma once

enum class MouseCommand { none, zoomIn, zoomOut, wheelIn, wheelOut };

// Without a wheel callback, the toolkit reports each wheel step as a press
// and a release of one of these buttons.
constexpr int wheelUpButton = 3;
constexpr int wheelDownButton = 4;

// What a mouse-button event asks for, given the toolkit's button number and
// state and its modifier bits. Only a release acts, so a click or a wheel
// step zooms once. The wheel goes its own way whatever the modifiers: up
// in, down out, about the pointer.
MouseCommand mouseCommand(int button, int state, int modifiers);

// What a key asks of the viewer.
enum class KeyCommand {
    none,
    toggleFullScreen,
    toggleJulia,
    saveSnapshot,
    toggleStats,
    panLeft,
    panUp,
    panRight,
    panDown,
    nextColourMode,
    nextPalette,
    resetView,
    moreIterations,
    fewerIterations,
    findMinibrot,
    saveLocation,
    toggleHelp,
    nextColouring,
    nextGradient,
    denser,
    sparser,
    offsetOn,
    offsetBack,
    toggleCycling,
    lightCounterClockwise,
    lightClockwise,
    toggleAntialiasing,
};

// Escape and Ctrl-C end the program before any key reaches the viewer.
bool endsProgram(unsigned char key);

// An ordinary key, by its character code; upper-case letters act as their
// lower-case ones. '+' (or '=', the same key unshifted) and '-', on the main
// keyboard or the keypad, double and halve a deep view's iteration limit.
// The named colourings' keys sit in pairs side by side on the keyboard:
// '[' and ']' the density down and up, ',' and '.' the offset back and on,
// ';' and '\'' the light clockwise and counter-clockwise.
KeyCommand keyCommand(int key);

// A special key (arrows, Page Up and Down, Home, F1), by the toolkit's code.
KeyCommand specialKeyCommand(int key);
