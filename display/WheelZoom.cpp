// The wheel's zoom: 2x a step about the pointer, in a short glide that the next step takes up where it stands.
#include "fractal/FractalViewer.h"

#include "display/RenderSurface.h"
#include "display/Transition.h"
#include "fractal/WindowToolkit.h"

#include <utility>

namespace {

// Short, as in map viewers: a turn of several steps is answered at once,
// each step gliding on from where the last one stands.
constexpr double wheelStepSeconds = 0.5;

// Past this the old image shows a few of its texels blown up, or a speck:
// a further step starts afresh from the image that is being drawn.
constexpr double glideScaleAtMost = 16.0;

QuadPlace placeAt(const RenderSurface& s, float eased) {
    return QuadPlace{s.startX + eased * s.deltaX, s.startY + eased * s.deltaY,
                     s.startW + eased * s.deltaW, s.startH + eased * s.deltaH};
}

QuadPlace endOf(const RenderSurface& s) {
    return QuadPlace{s.startX + s.deltaX, s.startY + s.deltaY, s.startW + s.deltaW,
                     s.startH + s.deltaH};
}

// Where the old image would be once this step is over, for a glide that
// may go on from the running one.
bool glidesOn(const ZoomTransition& t, const QuadPlace& to, FrameSize window) {
    const double scale = to.w / window.width;
    return t.transitionActive && t.byWheel && scale <= glideScaleAtMost &&
           scale >= 1.0 / glideScaleAtMost;
}

} // namespace

void FractalViewer::wheelZoom(int x, int y, bool zoomIn) {
    const FrameSize window = toolkitWindowSize();
    const PixelPoint at{x, y};
    const SteeredView before = view;
    if (!view.zoomKeeping(at, window, geometry, zoomIn))
        return;
    wheelSteps.taken(before, view, at, window, zoomIn);
    updateView();

    ZoomTransition& t = transition;
    const double factor = zoomIn ? 2.0 : 0.5;
    const QuadPlace whole{0, 0, static_cast<double>(window.width),
                          static_cast<double>(window.height)};
    QuadPlace from = whole, to = scaledAbout(whole, x, y, factor);
    double alpha = 1.0;
    const QuadPlace further = scaledAbout(endOf(*t.backSurface), x, y, factor);
    if (glidesOn(t, further, window)) {
        // The old image stays the back one, from where the last frame showed it.
        const TransitionFrame now =
            transitionFrame(stats.clockSeconds, t.transitionStart, t.transitionSeconds);
        from = placeAt(*t.backSurface, now.eased);
        alpha = t.backSurface->startAlpha + now.fade * t.backSurface->deltaAlpha;
        to = further;
    } else {
        std::swap(t.frontSurface, t.backSurface);
    }
    t.transitionStart = stats.clockSeconds;
    t.transitionActive = true;
    t.transitionSeconds = wheelStepSeconds;
    t.zoomingOut = !zoomIn;
    t.byWheel = true;
    const ZoomMotions m = wheelMotions(window.width, window.height, from, alpha, to, !zoomIn);
    t.backSurface->setMotion(m.back);
    t.frontSurface->setMotion(m.front);
    // Until its texels come, the new image is the old one as it lies in the
    // new view: the part that the glide brings to the window's centre.
    const RenderSurface& old = *t.backSurface;
    t.frontSurface->showScaled(old, (0.5 * window.width - to.x) / to.w * old.width,
                               (0.5 * window.height - to.y) / to.h * old.height,
                               to.w / window.width);
}
