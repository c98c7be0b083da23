// The view of the plane that the user steers, and the rules by which it changes.
#include "fractal/View.h"

#include "fractal/Palette.h"

int View::iterationLimit() const {
    return fixedIterations > 0 ? fixedIterations : ::iterationLimit(viewWidth, iterationScale);
}

ViewGeometry View::geometryIn(FrameSize frame, GridSize grid) const {
    return computeViewGeometry(centerX, centerY, viewWidth, frame.width, frame.height, grid);
}

namespace {

// Moves to the given centre and width if the view stays showable there.
bool moveTo(View& view, double newCenterX, double newCenterY, double newWidth, FrameSize frame) {
    if (!isUsableView(newCenterX, newCenterY, newWidth, frame.width, frame.height))
        return false;
    view.centerX = newCenterX;
    view.centerY = newCenterY;
    view.viewWidth = newWidth;
    return true;
}

// The plane point under pixel `at`, in the operation order the zooms define.
double planeX(PixelPoint at, FrameSize frame, double viewWidth, const ViewGeometry& shown) {
    return (static_cast<double>(at.x) / frame.width) * viewWidth + shown.originX;
}

double planeY(PixelPoint at, FrameSize frame, const ViewGeometry& shown) {
    return (static_cast<double>(at.y) / frame.height) * shown.viewHeight + shown.originY;
}

} // namespace

bool View::zoomInAbout(PixelPoint at, FrameSize frame, const ViewGeometry& shown) {
    return moveTo(*this, planeX(at, frame, viewWidth, shown), planeY(at, frame, shown),
                  viewWidth * 0.5, frame);
}

bool View::zoomOutAbout(PixelPoint at, FrameSize frame, const ViewGeometry& shown) {
    return moveTo(*this, planeX(at, frame, viewWidth, shown), planeY(at, frame, shown),
                  viewWidth + viewWidth, frame);
}

bool View::zoomKeepingPoint(PixelPoint at, FrameSize frame, const ViewGeometry& shown,
                            bool zoomIn) {
    const double width = zoomIn ? viewWidth * 0.5 : viewWidth + viewWidth;
    // The new height as the geometry will compute it, so that the point
    // lands under the pointer in both directions.
    const double height = frame.height * width / frame.width;
    const double x = static_cast<double>(at.x) / frame.width;
    const double y = static_cast<double>(at.y) / frame.height;
    return moveTo(*this, planeX(at, frame, viewWidth, shown) + (0.5 - x) * width,
                  planeY(at, frame, shown) + (0.5 - y) * height, width, frame);
}

bool View::pan(double dx, double dy, FrameSize frame, const ViewGeometry& shown) {
    // Panning on toward the end of the double range would turn the view
    // into infinities; the view stays where it is.
    return moveTo(*this, centerX + dx * viewWidth, centerY + dy * shown.viewHeight, viewWidth,
                  frame);
}

void View::reset() {
    const View start;
    iterationScale = start.iterationScale;
    bailout = start.bailout;
    centerX = start.centerX;
    centerY = start.centerY;
    viewWidth = start.viewWidth;
}

void View::toggleJulia() { switchJulia(*this); }

void View::nextColourMode() { colourMode = (colourMode + 1) % colourModeCount; }

void View::nextPalette() { paletteIndex = (paletteIndex + 1) % paletteCount; }

PixelPoint clampZoomClick(FrameSize frame, PixelPoint click) {
    const double qW = 0.25 * frame.width;
    const double qH = 0.25 * frame.height;
    PixelPoint p = click;
    if (p.x < qW)
        p.x = static_cast<int>(qW);
    if (p.y < qH)
        p.y = static_cast<int>(qH);
    if (p.x > frame.width - qW)
        p.x = static_cast<int>(frame.width - qW);
    if (p.y > frame.height - qH)
        p.y = static_cast<int>(frame.height - qH);
    return p;
}

EvalParams evalParams(const View& view, const ViewGeometry& g) {
    EvalParams p{};
    p.originX = g.originX;
    p.originY = g.originY;
    p.stepX = g.stepX;
    p.stepY = g.stepY;
    p.juliaMode = view.juliaMode;
    p.juliaX = view.juliaX;
    p.juliaY = view.juliaY;
    p.maxIterations = view.iterationLimit();
    p.bailout = view.bailout;
    p.colourMode = view.colourMode;
    p.distanceThreshold = distanceThresholdFor(g.stepX, g.stepY);
    return p;
}
