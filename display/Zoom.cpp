// The zoom commands: a new view about the clicked point, and the transition that shows it.
#include "fractal/FractalViewer.h"

#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/precise/PreciseSteering.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>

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

// Below the switch the new picture may be a while coming (its reference is
// built first): until its first pass arrives, the new image shows the old
// one scaled as the view was, about the window pixel `at`.
void showStandIn(FractalViewer& v, FrameSize window, double atX, double atY, double scale) {
    const RenderSurface& old = *v.transition.backSurface;
    v.transition.frontSurface->showScaled(old, atX * old.width / std::max(window.width, 1),
                                          atY * old.height / std::max(window.height, 1),
                                          scale);
}

} // namespace

void FractalViewer::zoomIn(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    const PixelPoint at = clampZoomClick(window, PixelPoint{x, y});
    if (!deep) {
        View next = view;
        // A view past the end of double precision is not taken: nothing changes.
        if (!next.zoomInAbout(at, window, geometry))
            return;
        if (needsDeepEngine(preciseViewOf(next), renderGrid)) {
            // Past the switch the point clicked is found from the doubles'
            // exact values, and carried in decimal from then on.
            exact = zoomedAbout(preciseViewOf(view), at, window, true);
            deep = true;
            showExact();
        } else {
            view = next;
        }
    } else {
        const PreciseView next = zoomedAbout(exact, at, window, true);
        // At the engine's depth limit a click does nothing.
        if (!withinDeepLimit(next))
            return;
        exact = next;
        showExact();
    }
    updateView();
    startZoomTransition(*this, false, zoomInMotions(window.width, window.height, at.x, at.y));
    if (deep)
        showStandIn(*this, window, at.x, at.y, 2.0);
}

void FractalViewer::zoomOut(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    if (deep) {
        const PreciseView before = exact;
        exact = zoomedAbout(exact, PixelPoint{x, y}, window, false);
        // The old centre's place in the new view, in its widths: doubles
        // cannot tell deep centres apart, their difference they can.
        const double aspect = static_cast<double>(std::max(window.height, 1)) /
                              std::max(window.width, 1);
        const ZoomOutView zoomed{widthsBetween(before.centerX, exact.centerX, exact),
                                 widthsBetween(before.centerY, exact.centerY, exact),
                                 -0.5,
                                 -0.5 * aspect,
                                 1.0,
                                 aspect};
        deep = needsDeepEngine(exact, renderGrid);
        showExact();
        updateView();
        startZoomTransition(*this, true,
                            zoomOutMotions(window.width, window.height, x, y, zoomed));
        if (deep)
            showStandIn(*this, window, x, y, 0.5);
        return;
    }
    const double oldCenterX = view.centerX, oldCenterY = view.centerY;
    if (!view.zoomOutAbout(PixelPoint{x, y}, window, geometry))
        return;
    updateView();
    const ZoomOutView zoomed{oldCenterX,         oldCenterY,      geometry.originX,
                             geometry.originY,   view.viewWidth,  geometry.viewHeight};
    startZoomTransition(*this, true, zoomOutMotions(window.width, window.height, x, y, zoomed));
}
