// Button events sent to the test window through the X server, the way a real click arrives.
#include "tests/app/WindowEvents.h"

#include "tests/support/ViewerWindow.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstring>

namespace windowevents {

namespace {

unsigned int xModifierMask(unsigned int modifiers) {
    unsigned int mask = 0;
    if (modifiers & shift)
        mask |= ShiftMask;
    if (modifiers & capsLock)
        mask |= LockMask;
    if (modifiers & ctrl)
        mask |= ControlMask;
    if (modifiers & alt)
        mask |= Mod1Mask;
    return mask;
}

} // namespace

void sendButton(unsigned int xButton, bool press, unsigned int modifiers, int x, int y) {
    // The GL context is the toolkit window's, so its drawable is that window.
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    XEvent event;
    std::memset(&event, 0, sizeof event);
    XButtonEvent& b = event.xbutton;
    b.type = press ? ButtonPress : ButtonRelease;
    b.display = display;
    b.window = window;
    b.root = DefaultRootWindow(display);
    b.subwindow = None;
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    b.state = xModifierMask(modifiers);
    b.button = xButton;
    b.same_screen = True;
    XSendEvent(display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    // The server has queued the event for us once the round trip returns.
    XSync(display, False);
    for (int i = 0; i < 5; ++i)
        testwindow::pumpEvents();
}

} // namespace windowevents
