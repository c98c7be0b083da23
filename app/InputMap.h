// Mouse buttons mapped to zoom commands, apart from the window callbacks.
#pragma once

enum class MouseCommand { none, zoomIn, zoomOut };

// Without a wheel callback, the toolkit reports each wheel step as a press
// and a release of one of these buttons.
constexpr int wheelUpButton = 3;
constexpr int wheelDownButton = 4;

// What a mouse-button event asks for, given the toolkit's button number and
// state and its modifier bits. Only a release acts, so a click or a wheel
// step zooms once.
MouseCommand mouseCommand(int button, int state, int modifiers);
