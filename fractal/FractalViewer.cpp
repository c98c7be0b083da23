// FractalViewer: construction, destruction and the operations on the view.
#include "fractal/FractalViewer.h"

#include "app/Toolkit.h"
#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/ViewGeometry.h"

FractalViewer* theViewer = nullptr;

namespace {

constexpr double defaultCenterX = -0.5;
constexpr double defaultCenterY = 0.000001; // just off the real axis
constexpr double defaultViewWidth = 4.0;
constexpr int defaultIterationScale = 160;
constexpr int defaultBailout = 4;

void setProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, static_cast<double>(width) / height, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

FractalViewer::FractalViewer(int width, int height) {
    theViewer = this;
    fullScreen = false;
    iterationScale = defaultIterationScale;
    bailout = defaultBailout;
    centerX = defaultCenterX;
    centerY = defaultCenterY;
    viewWidth = defaultViewWidth;
    juliaX = juliaY = 0.0;
    renderStart = renderSeconds = 0.0;
    transitionActive = false;
    zoomingOut = false;
    transitionStart = 0.0;
    transitionSeconds = 2.0;
    // Off at start: the picture is what a new user came for.
    showStats = false;
    windowWidth = width;
    windowHeight = height;
    setProjection(width, height);
    startClock();

    // The window has no depth buffer and the composition turns depth testing
    // off, so these never reject a fragment.
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    surfaceA = new RenderSurface(renderGridSize, renderGridSize, GL_RGBA);
    surfaceB = new RenderSurface(renderGridSize, renderGridSize, GL_RGBA);
    frontSurface = surfaceA;
    backSurface = surfaceB;

    juliaMode = false;
    colourMode = 5;
    paletteIndex = 1;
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
    const int w = toolkitWindowWidth();
    const int h = toolkitWindowHeight();

    pixelBudget = 12000;
    renderDone = false;
    scanX = 0;
    scanY = 0;
    blockStep = 8;
    blockSize = 8;
    skipMask = 0;

    maxIterations = iterationLimit(viewWidth, iterationScale);
    const ViewGeometry g = computeViewGeometry(centerX, centerY, viewWidth, w, h);
    viewHeight = g.viewHeight;
    originX = g.originX;
    originY = g.originY;
    stepX = g.stepX;
    stepY = g.stepY;
    distanceThreshold = distanceThresholdFor(stepX, stepY);
    renderStart = clockSeconds;
}

void FractalViewer::pan(double dx, double dy) {
    const double newCenterX = centerX + dx * viewWidth;
    const double newCenterY = centerY + dy * viewHeight;
    // Panning on toward the end of the double range would turn the view
    // into infinities; the view stays where it is.
    if (!isUsableView(newCenterX, newCenterY, viewWidth, toolkitWindowWidth(),
                      toolkitWindowHeight()))
        return;
    centerX = newCenterX;
    centerY = newCenterY;
    updateView();
}

void FractalViewer::resetView() {
    iterationScale = defaultIterationScale;
    bailout = defaultBailout;
    centerX = defaultCenterX;
    centerY = defaultCenterY;
    viewWidth = defaultViewWidth;
    updateView();
}

void FractalViewer::toggleJulia() {
    juliaMode = !juliaMode;
    if (juliaMode) {
        juliaX = centerX;
        juliaY = centerY;
    } else {
        // Back to the Mandelbrot point whose Julia set was shown, at the
        // current width.
        centerX = juliaX;
        centerY = juliaY;
    }
    updateView();
}
