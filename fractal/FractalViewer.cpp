// FractalViewer: construction, destruction and the commands that change the view.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/GlState.h"
#include "display/RenderSurface.h"
#include "fractal/BatchEvaluator.h"
#include "fractal/Toolkit.h"

FractalViewer* theViewer = nullptr;

FractalViewer::FractalViewer(int width, int height) : evaluator(new BatchEvaluator()) {
    theViewer = this;
    fullScreen = false;
    // Off at start: the picture is what a new user came for.
    showStats = false;
    windowWidth = width;
    windowHeight = height;
    setFrameState(width, height);
    startClock();

    surfaceA = new RenderSurface(renderGridSize, renderGridSize, GL_RGBA);
    surfaceB = new RenderSurface(renderGridSize, renderGridSize, GL_RGBA);
    transition.frontSurface = surfaceA;
    transition.backSurface = surfaceB;

    for (PaletteEntry& entry : palette)
        entry = PaletteEntry{0, 0, 0, 0};
    buildPalette();
    updateView();
}

FractalViewer::~FractalViewer() {
    delete surfaceA;
    delete surfaceB;
    if (theViewer == this)
        theViewer = nullptr;
}

void FractalViewer::updateView() {
    pixelBudget = 12000;
    scan = ScanCursor{};
    geometry = view.geometryIn(toolkitWindowSize());
    stats.renderStart = stats.clockSeconds;
}

void FractalViewer::pan(double dx, double dy) {
    if (view.pan(dx, dy, toolkitWindowSize(), geometry))
        updateView();
}

void FractalViewer::resetView() {
    view.reset();
    updateView();
}

void FractalViewer::toggleJulia() {
    view.toggleJulia();
    updateView();
}

void FractalViewer::nextColourMode() {
    view.nextColourMode();
    updateView();
}

void FractalViewer::nextPalette() {
    view.nextPalette();
    buildPalette();
    updateView();
}

// The panel shows from the next frame on; the render goes on undisturbed.
void FractalViewer::toggleStats() { showStats = !showStats; }

void FractalViewer::buildPalette() { generatePalette(view.paletteIndex, palette); }

void FractalViewer::mouseMoved(int, int) {}
