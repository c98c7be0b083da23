// FractalViewer: construction, destruction and the commands that change the view.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/GlState.h"
#include "display/RenderSurface.h"
#include "fractal/batch/BatchEvaluator.h"
#include "fractal/deep/DeepRender.h"
#include "fractal/precise/PreciseSteering.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>
#include <cstdlib>

FractalViewer* theViewer = nullptr;

FractalViewer::FractalViewer(int width, int height)
    : evaluator(new BatchEvaluator()), deepRender(new DeepRender()) {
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

namespace {

// Whether two requests need the same reference: the colouring aside.
bool sameReference(const DeepRequest& a, const DeepRequest& b) {
    const PreciseView &x = a.view, &y = b.view;
    return x.centerX == y.centerX && x.centerY == y.centerY && x.viewWidth == y.viewWidth &&
           x.zoom == y.zoom && x.juliaMode == y.juliaMode &&
           (!x.juliaMode || (x.juliaX == y.juliaX && x.juliaY == y.juliaY)) &&
           x.bailout == y.bailout && a.maxIterations == b.maxIterations &&
           a.grid.columns == b.grid.columns && a.grid.rows == b.grid.rows;
}

} // namespace

void FractalViewer::updateView() {
    pixelBudget = 12000;
    scan = ScanCursor{};
    if (deep) {
        DeepRequest request;
        request.view = exact;
        request.grid = renderGrid;
        request.maxIterations = deepIterationLimit();
        if (!sameReference(request, deepRender->request()) || deepRender->failed())
            deepRender->start(request);
    } else {
        deepRender->stop();
        iterationDoublings = 0;
    }
    geometry = view.geometryIn(toolkitWindowSize());
    stats.renderStart = stats.clockSeconds;
}

void FractalViewer::showExact() {
    View shown = plainView(exact, renderGrid);
    shown.fixedIterations = view.fixedIterations;
    view = shown;
}

void FractalViewer::openAt(const PreciseView& start) {
    const PreciseView p = byWidth(start, toolkitWindowSize());
    deep = needsDeepEngine(p, renderGrid);
    if (deep) {
        exact = p;
        view.fixedIterations = 0;
        showExact();
    } else {
        view = plainView(p, renderGrid);
    }
    buildPalette();
    updateView();
}

void FractalViewer::pan(double dx, double dy) {
    if (deep) {
        exact = panned(exact, dx, dy, toolkitWindowSize());
        showExact();
        updateView();
        return;
    }
    if (view.pan(dx, dy, toolkitWindowSize(), geometry))
        updateView();
}

void FractalViewer::resetView() {
    iterationDoublings = 0;
    if (deep) {
        deep = false;
        const View start;
        view.centerX = start.centerX;
        view.centerY = start.centerY;
        view.viewWidth = start.viewWidth;
        view.juliaX = std::strtod(exact.juliaX.c_str(), nullptr);
        view.juliaY = std::strtod(exact.juliaY.c_str(), nullptr);
    }
    view.reset();
    updateView();
}

void FractalViewer::toggleJulia() {
    if (deep) {
        // The Julia constant keeps the centre's digits, and back again.
        exact.juliaMode = !exact.juliaMode;
        if (exact.juliaMode) {
            exact.juliaX = exact.centerX;
            exact.juliaY = exact.centerY;
        } else {
            exact.centerX = exact.juliaX;
            exact.centerY = exact.juliaY;
        }
        showExact();
        updateView();
        return;
    }
    view.toggleJulia();
    updateView();
}

long long FractalViewer::deepIterationLimit() const {
    const long long formula = iterationLimitFor(exact, renderGrid);
    long long limit = formula;
    for (int k = 0; k < iterationDoublings; ++k)
        limit *= 2;
    return std::min(limit, std::max(formula, maxViewerIterations));
}

void FractalViewer::moreIterations() {
    if (!deep || deepIterationLimit() >= maxViewerIterations)
        return;
    ++iterationDoublings;
    updateView();
}

void FractalViewer::fewerIterations() {
    if (!deep || iterationDoublings == 0)
        return;
    --iterationDoublings;
    updateView();
}

void FractalViewer::nextColourMode() {
    view.nextColourMode();
    exact.colourMode = view.colourMode;
    updateView();
}

void FractalViewer::nextPalette() {
    view.nextPalette();
    exact.paletteIndex = view.paletteIndex;
    buildPalette();
    updateView();
}

// The panel shows from the next frame on; the render goes on undisturbed.
void FractalViewer::toggleStats() { showStats = !showStats; }

void FractalViewer::buildPalette() { generatePalette(view.paletteIndex, palette); }

void FractalViewer::mouseMoved(int, int) {}
