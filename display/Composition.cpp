// Frame composition in the pixel overlay: the window's frame, drawn and resized.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/GlState.h"
#include "display/Overlay.h"
#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/WindowToolkit.h"

void beginOverlay() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel, origin at the top-left corner, y downward.
    glOrtho(0, toolkitWindowWidth(), toolkitWindowHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endOverlay() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void FractalViewer::resize(int width, int height) {
    // A minimised window reports a zero size; keep the last view until it
    // comes back with a real one.
    if (width <= 0 || height <= 0)
        return;
    windowWidth = width;
    windowHeight = height;
    setFrameState(windowWidth, windowHeight);
    updateView();
}

bool FractalViewer::draw() {
    // The back buffer is the draw buffer from the viewer's first frame state on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    composeFrame();
    glFlush();
    return true;
}

void FractalViewer::composeFrame() {
    tickClock();
    setFrameState(windowWidth, windowHeight);
    const FrameSize window = toolkitWindowSize();
    beginOverlay();
    TransitionFrame frame{};
    ZoomTransition& t = transition;
    if (t.transitionActive) {
        frame = transitionFrame(stats.clockSeconds, t.transitionStart, t.transitionSeconds);
        if (frame.ended)
            t.transitionActive = false;
    }
    if (t.transitionActive) {
        // Zooming in, the new image fades in on top; zooming out, the old
        // image fades out on top.
        if (!t.zoomingOut)
            t.backSurface->drawAtProgress(frame.eased, frame.fade);
        t.frontSurface->drawAtProgress(frame.eased, frame.fade);
        if (t.zoomingOut)
            t.backSurface->drawAtProgress(frame.eased, frame.fade);
    } else {
        t.frontSurface->drawQuad(0, 0, static_cast<float>(window.width),
                                 static_cast<float>(window.height), 1);
    }
    if (showStats)
        drawStats();
    drawMessage();
    if (showHelp)
        drawHelp();
    endOverlay();
}
