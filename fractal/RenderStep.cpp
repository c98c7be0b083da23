// The progressive renderer: on each idle call, budgeted slices of the scan or the slices evaluated ahead, each followed by its upload.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/BlockScan.h"
#include "fractal/Engines.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <vector>

namespace {

// Scan positions per call where no thread could be started for the
// evaluation ahead: small, since a deep texel can be slow.
constexpr int fallbackBudget = 64;

} // namespace

int FractalViewer::evaluate(double x, double y) {
    return evaluatePoint(evalParams(), x, y, orbitX, orbitY);
}

namespace {

// The slice's rows of the front image, uploaded to its texture.
void uploadRows(RenderSurface& front, const ScanSlice& slice) {
    front.uploadRows(slice.firstRow, slice.endRow);
}

} // namespace

// While the engine prepares (a deep view's reference, on its own thread)
// nothing is evaluated. Where texels are quick, each call visits a fixed
// count of scan positions on this thread; where they may be slow, they are
// evaluated ahead on the engine's threads, and each call only paints those
// that are finished. Either way a zoom's animation gets a frame at every
// call.
bool FractalViewer::renderStep() {
    takeHunt();
    pacing.callBegins(FramePacing::Clock::now());
    const bool cycled = cycleColours();
    const bool frame = (refinement.started() ? paintRefinedBands() : renderOrWait()) || cycled;
    if (refinementDue())
        startRefinement();
    pacing.callEnds(frame, FramePacing::Clock::now());
    return frame;
}

bool FractalViewer::renderOrWait() {
    Engine& drawing = engine();
    // Cycling colours animate the picture as a zoom does.
    const bool animating = transition.transitionActive || cycling;
    if (!drawing.ready()) {
        // The panel shows how far the preparation has come.
        if (!animating)
            drawing.awaitPreparation(pacing.secondsToNextFrame(FramePacing::Clock::now()));
        return true;
    }
    if (!drawing.slowTexels()) {
        // Half the budget while a zoom animates, so the frames stay smooth.
        renderSlice(drawing, animating ? pixelBudget / 2 : pixelBudget);
        return true;
    }
    if (scan.renderDone)
        return true;
    if (!ahead.started()) {
        try {
            if (view.style().staged())
                ahead.startData(drawing, picture.params, staged.needs(),
                                staged.needsLattice() ? staged.lattice() : std::vector<TexelRun>{});
            else
                ahead.start(drawing, picture.params);
        } catch (const std::system_error&) {
            // No thread to spare: this one evaluates a small slice per call,
            // as a last resort, and tries again at the next.
            renderSlice(drawing, fallbackBudget);
            return true;
        }
    }
    if (!animating) {
        // No frame before its time unless the picture completes; then none
        // until there is something new to show.
        const double wait = pacing.secondsToNextFrame(FramePacing::Clock::now());
        if (wait > 0)
            ahead.awaitSlices(wait, true);
        ahead.awaitSlices(FramePacing::shortestPeriod, false);
    }
    return paintEvaluatedSlices() || animating;
}

namespace {

ScanSlice joined(const ScanSlice& a, const ScanSlice& b) {
    return ScanSlice{std::min(a.firstRow, b.firstRow), std::max(a.endRow, b.endRow),
                     a.completed || b.completed};
}

} // namespace

// The engine's threads only compute palette indexes or texel data;
// painting, the upload and the viewer's state stay on this thread.
void FractalViewer::renderSlice(Engine& drawing, int budget) {
    RenderSurface& front = *transition.frontSurface;
    ImageView image = front.image();
    const ScanSlice slice = view.style().staged()
                                ? staged.scanSlice(scan, budget, picture.params, drawing, image)
                                : scanSlice(scan, budget, picture.params, palette, image, drawing);
    if (slice.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
    uploadRows(front, slice);
}

bool FractalViewer::paintEvaluatedSlices() {
    std::vector<EvaluatedSlice> slices;
    ahead.take(slices);
    if (view.style().staged())
        return paintStagedSlices(slices);
    if (slices.empty())
        return false;
    RenderSurface& front = *transition.frontSurface;
    ImageView image = front.image();
    ScanSlice painted{renderGridSize, 0, false};
    for (const EvaluatedSlice& evaluated : slices)
        painted = joined(
            painted, paintSlice(scan, evaluated.budget, palette, image, evaluated.indexes.data()));
    if (painted.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
    uploadRows(front, painted);
    return true;
}

// The lattice, when it comes, after the slices: it recolours all they painted.
bool FractalViewer::paintStagedSlices(const std::vector<EvaluatedSlice>& slices) {
    std::vector<TexelData> lattice;
    const bool latticeCame = ahead.takeLattice(lattice);
    if (slices.empty() && !latticeCame)
        return false;
    RenderSurface& front = *transition.frontSurface;
    ImageView image = front.image();
    ScanSlice painted{renderGridSize, 0, false};
    const auto add = [&](const ScanSlice& slice) {
        if (slice.endRow > slice.firstRow)
            painted = joined(painted, slice);
        painted.completed = painted.completed || slice.completed;
    };
    for (const EvaluatedSlice& evaluated : slices)
        add(staged.paintSlice(scan, evaluated.budget, evaluated.data.data(),
                              static_cast<int>(evaluated.data.size()), image));
    if (latticeCame)
        add(staged.takeLattice(lattice, scan, image));
    if (painted.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
    if (painted.endRow > painted.firstRow)
        uploadRows(front, painted);
    return true;
}

void FractalViewer::recolourShown() {
    forgetRefinement();
    RenderSurface& front = *transition.frontSurface;
    ImageView image = front.image();
    const ScanSlice slice = staged.recolour(scan, image);
    if (slice.endRow > slice.firstRow)
        uploadRows(front, slice);
}

bool FractalViewer::atRest() {
    const MinibrotHunt::State searched = hunt.state();
    if (searched == MinibrotHunt::State::found || searched == MinibrotHunt::State::none)
        return false;
    if (transition.transitionActive || cycling)
        return false;
    // A preparation that ended without a result leaves nothing to draw.
    const Preparation state = engine().preparation();
    if (state != Preparation::ready)
        return state != Preparation::underWay;
    return scan.renderDone && !(antialiasing && !refined.finished());
}

bool FractalViewer::showsSomethingAtRest() const {
    return showStats || hunt.state() == MinibrotHunt::State::searching ||
           stats.clockSeconds < messageUntil;
}
