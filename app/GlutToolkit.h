// GLUT's answers to what the viewer asks of the window toolkit.
#pragma once

#include "fractal/WindowToolkit.h"

extern const WindowToolkit glutToolkit;
