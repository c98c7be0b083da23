// The zoom commands: a new view about the clicked point, and the transition that shows it.
#include "fractal/FractalViewer.h"

#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>
#include <cmath>
#include <optional>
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
    t.byWheel = false;
    t.backSurface->setMotion(m.back);
    t.frontSurface->setMotion(m.front);
}

// Where texels are slow (and a deep view's reference is built first), the
// new picture may be a while coming: until its first pass arrives, the new
// image shows the old one scaled as the view was, about the window pixel `at`.
void showStandIn(FractalViewer& v, FrameSize window, double atX, double atY, double scale) {
    const RenderSurface& old = *v.transition.backSurface;
    v.transition.frontSurface->showScaled(old, atX * old.width / std::max(window.width, 1),
                                          atY * old.height / std::max(window.height, 1), scale);
}

} // namespace

void FractalViewer::zoomIn(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    const PixelPoint at = clampZoomClick(window, PixelPoint{x, y});
    if (!view.zoomIn(at, window, geometry))
        return;
    updateView();
    startZoomTransition(*this, false, zoomInMotions(window.width, window.height, at.x, at.y));
    if (engine().slowTexels())
        showStandIn(*this, window, at.x, at.y, 2.0);
}

// The most a jump's old image grows: enough to read as a dive, not so much
// that it turns to a blur of a few texels.
constexpr double jumpShownAtMost = 8.0;

void FractalViewer::jumpTo(const PreciseView& target, double atX, double atY,
                           long long leastLimit) {
    const FrameSize window = toolkitWindowSize();
    const double widthBefore = preciseScale(view.precise(), renderGrid).log10Width;
    view.jumpTo(target, window, leastLimit);
    updateView();
    const double deeper = widthBefore - preciseScale(view.precise(), renderGrid).log10Width;
    const double shown = std::min(std::pow(10.0, std::max(deeper, 0.0)), jumpShownAtMost);
    startZoomTransition(*this, false, jumpMotions(window.width, window.height, atX, atY, shown));
    if (engine().slowTexels())
        showStandIn(*this, window, atX, atY, shown);
}

void FractalViewer::zoomOut(int x, int y) {
    const FrameSize window = toolkitWindowSize();
    const std::optional<ZoomOutView> zoomed = view.zoomOut(PixelPoint{x, y}, window, geometry);
    if (!zoomed)
        return;
    updateView();
    startZoomTransition(*this, true, zoomOutMotions(window.width, window.height, x, y, *zoomed));
    if (engine().slowTexels())
        showStandIn(*this, window, x, y, 0.5);
}
