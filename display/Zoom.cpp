// The zoom commands: a new view about the clicked point, and the transition that shows it.
#include "fractal/FractalViewer.h"

#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/Toolkit.h"

#include <utility>

namespace {

// The shown image becomes the back surface and the renderer writes into the
// other one while both move.
void startZoomTransition(FractalViewer& v, bool zoomingOut, const ZoomMotions& m) {
    ZoomTransition& t = v.transition;
    t.transitionStart = v.stats.clockSeconds;
    std::swap(t.frontSurface, t.backSurface);
    t.transitionActive = true;
    t.transitionSeconds = 2.0;
    t.zoomingOut = zoomingOut;
    t.backSurface->setMotion(m.back);
    t.frontSurface->setMotion(m.front);
}

} // namespace

void FractalViewer::zoomIn(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    const PixelPoint at = clampZoomClick(window, PixelPoint{x, y});
    // A view past the end of double precision is not taken: nothing changes.
    if (!view.zoomInAbout(at, window, geometry))
        return;
    updateView();
    startZoomTransition(*this, false, zoomInMotions(window.width, window.height, at.x, at.y));
}

void FractalViewer::zoomOut(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    const double oldCenterX = view.centerX, oldCenterY = view.centerY;
    if (!view.zoomOutAbout(PixelPoint{x, y}, window, geometry))
        return;
    updateView();
    const ZoomOutView zoomed{oldCenterX,         oldCenterY,      geometry.originX,
                             geometry.originY,   view.viewWidth,  geometry.viewHeight};
    startZoomTransition(*this, true, zoomOutMotions(window.width, window.height, x, y, zoomed));
}
