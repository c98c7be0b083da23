// The progressive renderer: one budgeted slice per idle call, then the upload.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/BlockScan.h"
#include "fractal/BatchEvaluator.h"

#include <cstddef>

namespace {

// The threads that evaluate the slices: started with the first slice, one
// per core, and kept for the rest of the program. They only compute palette
// indexes; painting, the upload and the viewer's state stay on this thread.
BatchEvaluator& sliceEvaluator() {
    static BatchEvaluator evaluator;
    return evaluator;
}

} // namespace

EvalParams FractalViewer::evalParams() const {
    return EvalParams{originX, originY, stepX,         stepY,      juliaMode, juliaX,
                      juliaY,  maxIterations, bailout, colourMode, distanceThreshold};
}

int FractalViewer::evaluate(double x, double y) {
    return evaluatePoint(evalParams(), x, y, orbitX, orbitY);
}

void FractalViewer::buildPalette() { generatePalette(paletteIndex, palette); }

void FractalViewer::renderStep() {
    // Half the budget while a zoom animates, so the frames stay smooth.
    const int budget = transitionActive ? pixelBudget / 2 : pixelBudget;
    ScanCursor cursor{scanX, scanY, blockSize, blockStep, skipMask, renderDone};
    PixelImage image = frontSurface->image();
    const ScanSlice slice = scanSlice(cursor, budget, evalParams(), palette, image, sliceEvaluator());
    scanX = cursor.scanX;
    scanY = cursor.scanY;
    blockSize = cursor.blockSize;
    blockStep = cursor.blockStep;
    skipMask = cursor.skipMask;
    renderDone = cursor.renderDone;
    if (slice.completed)
        renderSeconds = static_cast<double>(clockSeconds) - renderStart;

    // Rows lie width * 4 bytes apart, which the default unpack alignment of 4
    // accepts as they are.
    glBindTexture(GL_TEXTURE_2D, frontSurface->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, slice.firstRow, frontSurface->width,
                    slice.endRow - slice.firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                    frontSurface->pixels +
                        static_cast<std::size_t>(slice.firstRow) * static_cast<std::size_t>(frontSurface->rowBytes));
}
