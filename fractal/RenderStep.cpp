// The progressive renderer: budgeted slices of the scan on each idle call, each followed by its upload.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/BlockScan.h"
#include "fractal/Engines.h"
#include "fractal/platform/Seconds.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

int FractalViewer::evaluate(double x, double y) {
    return evaluatePoint(evalParams(), x, y, orbitX, orbitY);
}

namespace {

// The slice's rows of the front image, uploaded to its texture.
void uploadRows(RenderSurface& front, const ScanSlice& slice) {
    glBindTexture(GL_TEXTURE_2D, front.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, slice.firstRow, front.width,
                    slice.endRow - slice.firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                    front.pixels + static_cast<std::size_t>(slice.firstRow) *
                                       static_cast<std::size_t>(front.rowBytes));
}

// Where one texel may take millions of iterations, an idle call evaluates
// for about this long, then returns so that the window draws; half of it
// while a zoom animates. Each slice aims at a fifth of it, so that one slow
// slice cannot hold the window much longer.
constexpr double timedCallSeconds = 0.025;
constexpr int timedSlicesPerCall = 5;
constexpr int timedBudgetLimit = 1 << 16;

// The next slice's budget: doubled after a slice well under its time,
// halved after one well over it.
int retunedBudget(int budget, double took, double sliceSeconds) {
    if (took < sliceSeconds / 2)
        return std::min(budget * 2, timedBudgetLimit);
    if (took > sliceSeconds * 2)
        return std::max(budget / 2, 1);
    return budget;
}

} // namespace

// While the engine prepares (a deep view's reference, on its own thread)
// nothing is evaluated and nothing waits. Where texels are quick, each call
// visits a fixed count of scan positions; where they may be slow, each
// call is bounded by time instead.
void FractalViewer::renderStep() {
    Engine& drawing = engine();
    if (!drawing.ready())
        return;
    const bool animating = transition.transitionActive;
    if (!drawing.slowTexels()) {
        // Half the budget while a zoom animates, so the frames stay smooth.
        renderSlice(drawing, animating ? pixelBudget / 2 : pixelBudget);
        return;
    }
    const double callSeconds = animating ? timedCallSeconds / 2 : timedCallSeconds;
    const double sliceSeconds = callSeconds / timedSlicesPerCall;
    const auto callStart = std::chrono::steady_clock::now();
    while (!scan.renderDone && secondsSince(callStart) < callSeconds) {
        const auto sliceStart = std::chrono::steady_clock::now();
        renderSlice(drawing, timedBudget);
        timedBudget = retunedBudget(timedBudget, secondsSince(sliceStart), sliceSeconds);
    }
}

// The engine's threads only compute palette indexes; painting, the upload
// and the viewer's state stay on this thread.
void FractalViewer::renderSlice(Engine& drawing, int budget) {
    RenderSurface& front = *transition.frontSurface;
    PixelImage image = front.image();
    const ScanSlice slice = scanSlice(scan, budget, picture.params, palette, image, drawing);
    if (slice.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
    uploadRows(front, slice);
}
