// The view the user steers, at any depth.
#include "fractal/SteeredView.h"

#include "fractal/precise/PreciseSteering.h"

#include <algorithm>

// Holds the steered view as doubles or as decimal digits and moves it between the two as zooms
// cross the switch width. The flag `below` says which one is the truth; goDeep sets it and
// refreshes the doubles from the digits, so both describe the same view there. Above the switch
// the digits may be out of date, and they are rebuilt from the doubles before they are steered by
// again. Iteration doublings are kept apart from both, so they outlast a change of representation.
SteeredView SteeredView::openedAt(const PreciseView& start, FrameSize frame) {
    const PreciseView p = byWidth(start, frame);
    SteeredView v;
    if (needsDeepEngine(p, renderGrid)) {
        // goDeep carries this value over, and 0 leaves the limit to be worked out from the view's
        // width.
        v.doubles.fixedIterations = 0;
        v.goDeep(p);
    } else {
        v.doubles = plainView(p, renderGrid);
    }
    return v;
}

SteeredView SteeredView::of(const View& plain) {
    SteeredView v;
    v.doubles = plain;
    return v;
}

void SteeredView::goDeep(const PreciseView& exact) {
    below = true;
    digits = exact;
    View shown = plainView(exact, renderGrid);
    // The fixed limit belongs to the doubles and survives the trip below, ready for when a zoom
    // out makes them the truth again.
    shown.fixedIterations = doubles.fixedIterations;
    doubles = shown;
}

void SteeredView::jumpTo(const PreciseView& target, FrameSize frame, long long leastLimit) {
    const PreciseView p = byWidth(target, frame);
    doublings = 0;
    if (needsDeepEngine(p, renderGrid)) {
        goDeep(p);
    } else {
        below = false;
        doubles = plainView(p, renderGrid);
    }
    // Starts from no doublings: with an own limit of 1000 and a leastLimit of 5000 it tries 2000
    // and 4000 and stops at 8000, three doublings. The second condition ends the loop where the
    // cap stops further growth.
    while (iterationLimit() < leastLimit && iterationLimit() < maxViewerIterations)
        ++doublings;
}

PreciseView SteeredView::precise() const { return below ? digits : preciseViewOf(doubles); }

long long SteeredView::ownIterationLimit() const {
    return below ? iterationLimitFor(digits, renderGrid) : doubles.iterationLimit();
}

long long SteeredView::iterationLimit() const {
    const long long own = ownIterationLimit();
    long long limit = own;
    for (int k = 0; k < doublings; ++k)
        limit *= 2;
    // An own limit of 60000000 doubled once is cut to 100000000. The inner maximum keeps an own
    // limit already above the cap, so doublings never lower it.
    return std::min(limit, std::max(own, maxViewerIterations));
}

bool SteeredView::deepEngineDraws() const {
    // A high limit changes only the engine; `below` stays false and steering goes on in doubles.
    return below || iterationLimit() > plainEngineIterationsAtMost;
}

bool SteeredView::zoomIn(PixelPoint at, FrameSize frame, const ViewGeometry& shown) {
    if (below) {
        const PreciseView next = zoomedAbout(digits, at, frame, true);
        // At the engine's depth limit a click does nothing.
        if (!withinDeepLimit(next))
            return false;
        goDeep(next);
        return true;
    }
    // Worked on a copy, because the switch branch still needs the view from before the zoom.
    View next = doubles;
    // A view past the end of double precision is not taken: nothing changes.
    if (!next.zoomInAbout(at, frame, shown))
        return false;
    if (needsDeepEngine(preciseViewOf(next), renderGrid))
        // Past the switch the point clicked is found from the doubles'
        // exact values, and carried in decimal from then on.
        goDeep(zoomedAbout(preciseViewOf(doubles), at, frame, true));
    else
        doubles = next;
    return true;
}

std::optional<ZoomOutView> SteeredView::zoomOut(PixelPoint at, FrameSize frame,
                                                const ViewGeometry& shown) {
    if (!below) {
        // Saved before zoomOutAbout overwrites the centre; the geometry further down must be taken
        // after it, as it describes the new view.
        const double oldCenterX = doubles.centerX, oldCenterY = doubles.centerY;
        if (!doubles.zoomOutAbout(at, frame, shown))
            return std::nullopt;
        const ViewGeometry g = geometryIn(frame);
        return ZoomOutView{oldCenterX, oldCenterY,        g.originX,
                           g.originY,  doubles.viewWidth, g.viewHeight};
    }
    const PreciseView before = digits;
    const PreciseView next = zoomedAbout(digits, at, frame, false);
    // The old centre's place in the new view, in its widths: doubles
    // cannot tell deep centres apart, their difference they can.
    const double aspect = static_cast<double>(std::max(frame.height, 1)) / std::max(frame.width, 1);
    // Measured from the new centre in units of the new width. A 1600 by 900 frame has aspect
    // 0.5625, so the new view runs from -0.5 to 0.5 across and from -0.28125 to 0.28125 down.
    const ZoomOutView place{widthsBetween(before.centerX, next.centerX, next),
                            widthsBetween(before.centerY, next.centerY, next),
                            -0.5,
                            -0.5 * aspect,
                            1.0,
                            aspect};
    goDeep(next);
    // Must follow goDeep, which sets `below`. The doubles already hold the rounded new view, so
    // clearing the flag is all the switch takes.
    if (!needsDeepEngine(next, renderGrid))
        below = false;
    return place;
}

bool SteeredView::zoomKeeping(PixelPoint at, FrameSize frame, const ViewGeometry& shown,
                              bool zoomIn) {
    if (below) {
        const PreciseView next = zoomedKeeping(digits, at, frame, zoomIn);
        if (!withinDeepLimit(next))
            return false;
        goDeep(next);
        // Out of the switch as a click's zoom out leaves it.
        if (!zoomIn && !needsDeepEngine(next, renderGrid))
            below = false;
        return true;
    }
    View next = doubles;
    if (!next.zoomKeepingPoint(at, frame, shown, zoomIn))
        return false;
    // Only a zoom in can cross into decimal; it starts again from the old doubles, so the rounding
    // in `next` is not carried along.
    if (zoomIn && needsDeepEngine(preciseViewOf(next), renderGrid))
        goDeep(zoomedKeeping(preciseViewOf(doubles), at, frame, true));
    else
        doubles = next;
    return true;
}

// Compares only the representation in force, since digits left over from an earlier dive say
// nothing about a view above the switch. Limits and colouring do not count.
bool SteeredView::samePlace(const SteeredView& other) const {
    if (below != other.below)
        return false;
    if (below)
        return digits.centerX == other.digits.centerX && digits.centerY == other.digits.centerY &&
               digits.viewWidth == other.digits.viewWidth && digits.zoom == other.digits.zoom;
    return doubles.centerX == other.doubles.centerX && doubles.centerY == other.doubles.centerY &&
           doubles.viewWidth == other.doubles.viewWidth;
}

// Copies the place in both representations along with the flag, so whichever one is the truth is
// right. Whole assignment would also bring the other view's set, colouring and limits.
void SteeredView::takePlaceOf(const SteeredView& other) {
    below = other.below;
    doubles.centerX = other.doubles.centerX;
    doubles.centerY = other.doubles.centerY;
    doubles.viewWidth = other.doubles.viewWidth;
    digits.centerX = other.digits.centerX;
    digits.centerY = other.digits.centerY;
    digits.viewWidth = other.digits.viewWidth;
    digits.zoom = other.digits.zoom;
}

bool SteeredView::pan(double dx, double dy, FrameSize frame, const ViewGeometry& shown) {
    if (!below)
        return doubles.pan(dx, dy, frame, shown);
    goDeep(panned(digits, dx, dy, frame));
    return true;
}

void SteeredView::reset() {
    doublings = 0;
    // The digits can stay as they are: nothing reads their place until goDeep has replaced them.
    below = false;
    doubles.reset();
}

void SteeredView::toggleJulia() {
    switchJulia(doubles);
    // Replaces the doubles just switched with the rounding of the switched digits, so the two
    // agree.
    if (below)
        goDeep(switchJulia(digits));
}

void SteeredView::nextColourMode() {
    doubles.nextColourMode();
    // goDeep rebuilds the doubles from the digits, so a mode changed in the doubles alone would be
    // lost at the next move below the switch. The palette and the style are mirrored for the same
    // reason.
    digits.colourMode = doubles.colourMode;
}

void SteeredView::nextPalette() {
    doubles.nextPalette();
    digits.paletteIndex = doubles.paletteIndex;
}

void SteeredView::setStyle(const ColourStyle& style) {
    doubles.style = style;
    digits.style = style;
}

bool SteeredView::moreIterations() {
    // Refusing at the cap keeps doublings without effect from piling up, which fewerIterations
    // would otherwise have to undo one by one.
    if (iterationLimit() >= maxViewerIterations)
        return false;
    ++doublings;
    return true;
}

bool SteeredView::fewerIterations() {
    if (doublings == 0)
        return false;
    --doublings;
    return true;
}
