// Frame composition in the pixel overlay, and the zoom commands that start a transition.
#include "fractal/FractalViewer.h"

#include "app/Toolkit.h"
#include "display/GL.h"
#include "display/Overlay.h"
#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/ViewGeometry.h"

#include <utility>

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

namespace {

// Recentres the view on the plane point under window pixel (x, y) of the
// view as it is, at the new width. A view that cannot be shown (the texels
// would merge into one point at the end of double precision, or the width
// would overflow) is not taken, and nothing changes.
bool zoomViewAbout(FractalViewer& v, int x, int y, int w, int h, double newWidth) {
    const double newCenterX = (static_cast<double>(x) / w) * v.viewWidth + v.originX;
    const double newCenterY = (static_cast<double>(y) / h) * v.viewHeight + v.originY;
    if (!isUsableView(newCenterX, newCenterY, newWidth, w, h))
        return false;
    v.centerX = newCenterX;
    v.centerY = newCenterY;
    v.viewWidth = newWidth;
    v.updateView();
    return true;
}

// The shown image becomes the back surface and the renderer writes into the
// other one while both move.
void startZoomTransition(FractalViewer& v, bool zoomingOut, const ZoomMotions& m) {
    v.transitionStart = v.clockSeconds;
    std::swap(v.frontSurface, v.backSurface);
    v.transitionActive = true;
    v.transitionSeconds = 2.0;
    v.zoomingOut = zoomingOut;
    v.backSurface->setMotion(m.back);
    v.frontSurface->setMotion(m.front);
}

} // namespace

void FractalViewer::zoomIn(int x, int y) {
    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();
    clampZoomClick(w, h, x, y);
    if (!zoomViewAbout(*this, x, y, w, h, viewWidth * 0.5))
        return;
    startZoomTransition(*this, false, zoomInMotions(w, h, x, y));
}

void FractalViewer::zoomOut(int x, int y) {
    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();
    const double oldCenterX = centerX, oldCenterY = centerY;
    if (!zoomViewAbout(*this, x, y, w, h, viewWidth + viewWidth))
        return;
    const ZoomOutView view{oldCenterX, oldCenterY, originX, originY, viewWidth, viewHeight};
    startZoomTransition(*this, true, zoomOutMotions(w, h, x, y, view));
}
