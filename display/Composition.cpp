// Frame composition in the pixel overlay, and the zoom commands that start a transition.
#include "fractal/FractalViewer.h"

#include "app/Toolkit.h"
#include "display/GL.h"
#include "display/Overlay.h"
#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/ViewGeometry.h"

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

void FractalViewer::composeFrame() {
    tickClock();
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();
    beginOverlay();
    TransitionFrame frame{};
    if (transitionActive) {
        frame = transitionFrame(clockSeconds, transitionStart, transitionSeconds);
        if (frame.ended)
            transitionActive = false;
    }
    if (transitionActive) {
        // Zooming in, the new image fades in on top; zooming out, the old
        // image fades out on top.
        if (!zoomingOut)
            backSurface->drawAtProgress(frame.eased, frame.fade);
        frontSurface->drawAtProgress(frame.eased, frame.fade);
        if (zoomingOut)
            backSurface->drawAtProgress(frame.eased, frame.fade);
    } else {
        frontSurface->drawQuad(0, 0, static_cast<float>(w), static_cast<float>(h), 1);
    }
    if (showStats)
        drawStats();
    endOverlay();
    glPopMatrix();
}

void FractalViewer::zoomIn(int x, int y) {
    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();
    clampZoomClick(w, h, x, y);
    const double newCenterX = (static_cast<double>(x) / w) * viewWidth + originX;
    const double newCenterY = (static_cast<double>(y) / h) * viewHeight + originY;
    const double newWidth = viewWidth * 0.5;
    // At the end of double precision the texels would merge into one point
    // and then the width would reach zero: the view stays where it is.
    if (!isUsableView(newCenterX, newCenterY, newWidth, w, h))
        return;
    centerX = newCenterX;
    centerY = newCenterY;
    viewWidth = newWidth;
    updateView();

    transitionStart = clockSeconds;
    RenderSurface* shown = frontSurface;
    frontSurface = backSurface;
    backSurface = shown;
    transitionActive = true;
    transitionSeconds = 2.0;
    zoomingOut = false;

    const ZoomMotions m = zoomInMotions(w, h, x, y);
    backSurface->setMotion(m.back);
    frontSurface->setMotion(m.front);
}

void FractalViewer::zoomOut(int x, int y) {
    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();
    const double oldCenterX = centerX, oldCenterY = centerY;
    const double newCenterX = (static_cast<double>(x) / w) * viewWidth + originX;
    const double newCenterY = (static_cast<double>(y) / h) * viewHeight + originY;
    const double newWidth = viewWidth + viewWidth;
    // Near the end of the double range the next width would be infinite.
    if (!isUsableView(newCenterX, newCenterY, newWidth, w, h))
        return;
    centerX = newCenterX;
    centerY = newCenterY;
    viewWidth = newWidth;
    updateView();

    transitionStart = clockSeconds;
    RenderSurface* shown = frontSurface;
    frontSurface = backSurface;
    backSurface = shown;
    transitionActive = true;
    zoomingOut = true;
    transitionSeconds = 2.0;

    const ZoomMotions m = zoomOutMotions(
        w, h, x, y, ZoomOutView{oldCenterX, oldCenterY, originX, originY, viewWidth, viewHeight});
    backSurface->setMotion(m.back);
    frontSurface->setMotion(m.front);
}
