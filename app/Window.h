// The window: program-wide window state and the GLUT callbacks.
#pragma once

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

// Creates the window, the viewer and the callbacks, as main does before it
// enters the loop.
void openViewerWindow(int* argc, char** argv);
