// The progressive renderer: one budgeted slice per idle call, then the upload.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/BlockScan.h"
#include "fractal/batch/BatchEvaluator.h"
#include "fractal/deep/DeepRender.h"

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

// A deep idle call evaluates for about this long, then returns so that the
// window draws; half of it while a zoom animates. Each slice aims at a
// fifth of it, so that one slow slice cannot hold the window much longer.
constexpr double deepCallSeconds = 0.025;
constexpr int deepSlicesPerCall = 5;
constexpr int deepBudgetLimit = 1 << 16;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void FractalViewer::renderStep() {
    if (deep) {
        deepRenderStep();
        return;
    }
    // Half the budget while a zoom animates, so the frames stay smooth.
    const int budget = transition.transitionActive ? pixelBudget / 2 : pixelBudget;
    RenderSurface& front = *transition.frontSurface;
    PixelImage image = front.image();
    // The evaluator's threads only compute palette indexes; painting, the
    // upload and the viewer's state stay on this thread.
    const ScanSlice slice = scanSlice(scan, budget, evalParams(), palette, image, *evaluator);
    if (slice.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
    uploadRows(front, slice);
}

// Below the switch a texel may take millions of iterations: each call is
// bounded by time, not by a count of texels, and waits for nothing while
// the reference is built on its own thread.
void FractalViewer::deepRenderStep() {
    if (scan.renderDone || !deepRender->ready())
        return;
    const double callSeconds = transition.transitionActive ? deepCallSeconds / 2 : deepCallSeconds;
    const double sliceSeconds = callSeconds / deepSlicesPerCall;
    EvalParams params = evalParams();
    params.maxIterations = static_cast<int>(deepRender->request().maxIterations);
    RenderSurface& front = *transition.frontSurface;
    PixelImage image = front.image();
    const auto callStart = std::chrono::steady_clock::now();
    while (!scan.renderDone && secondsSince(callStart) < callSeconds) {
        const auto sliceStart = std::chrono::steady_clock::now();
        const ScanSlice slice =
            scanSlice(scan, deepBudget, params, palette, image, deepRender->texels());
        const double took = secondsSince(sliceStart);
        if (took < sliceSeconds / 2)
            deepBudget = std::min(deepBudget * 2, deepBudgetLimit);
        else if (took > sliceSeconds * 2)
            deepBudget = std::max(deepBudget / 2, 1);
        if (slice.completed)
            stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;
        uploadRows(front, slice);
    }
}
