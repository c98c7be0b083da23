// The progressive renderer: one budgeted slice per idle call, then the upload.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/BlockScan.h"
#include "fractal/BatchEvaluator.h"

#include <cstddef>

int FractalViewer::evaluate(double x, double y) {
    return evaluatePoint(evalParams(), x, y, orbitX, orbitY);
}

void FractalViewer::renderStep() {
    // Half the budget while a zoom animates, so the frames stay smooth.
    const int budget = transition.transitionActive ? pixelBudget / 2 : pixelBudget;
    RenderSurface& front = *transition.frontSurface;
    PixelImage image = front.image();
    // The evaluator's threads only compute palette indexes; painting, the
    // upload and the viewer's state stay on this thread.
    const ScanSlice slice = scanSlice(scan, budget, evalParams(), palette, image, *evaluator);
    if (slice.completed)
        stats.renderSeconds = static_cast<double>(stats.clockSeconds) - stats.renderStart;

    glBindTexture(GL_TEXTURE_2D, front.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, slice.firstRow, front.width,
                    slice.endRow - slice.firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                    front.pixels + static_cast<std::size_t>(slice.firstRow) *
                                       static_cast<std::size_t>(front.rowBytes));
}
