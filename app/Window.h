// The window: program-wide window state and the GLUT callbacks.
#pragma once

#include "fractal/View.h"

extern bool startFullScreen;
extern int savedWindowX, savedWindowY;
extern int savedWindowWidth, savedWindowHeight;

// True when an argument asks for full screen: one that begins with '-' and
// contains an 's' in either case.
bool scanCommandLine(int argc, char** argv);

// The viewport width for a window width: raised to a multiple of 4, so that
// read-back rows of 3 bytes per pixel need no padding.
int viewportWidth(int width);

void onDisplay();
void onReshape(int width, int height);
void onPassiveMotion(int x, int y);
void onIdle();
// Back to idle calls after a rest: every input calls it.
void wakeViewer();
void onMouse(int button, int state, int x, int y);
void onKeyboard(unsigned char key, int x, int y);
void onSpecial(int key, int x, int y);

// The size of a window asked for at start, made smaller to fit `screen`
// when it does not, with its shape kept, so that a zoom frames the same part
// of the plane.
FrameSize fittedToScreen(FrameSize asked, FrameSize screen);

// Creates the window, the viewer and the callbacks, as main does before it
// enters the loop: 800 x 600, or as asked (--width, --height; 0 keeps a
// side's default), fitted to the screen.
void openViewerWindow(int* argc, char** argv, int askedWidth = 0, int askedHeight = 0);
