// The one place that includes the window toolkit's header.
#pragma once

#include "display/GL.h"
// On Windows, GLUT's own header routes glutInit and glutCreateWindow to the
// entry points that also receive the C library's exit.
#include <GL/freeglut.h>
