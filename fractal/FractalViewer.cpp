// FractalViewer: construction, destruction and the commands that change the view.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/GlState.h"
#include "display/RenderSurface.h"
#include "fractal/ColourNames.h"
#include "fractal/Engines.h"
#include "fractal/WindowToolkit.h"

FractalViewer* theViewer = nullptr;

namespace {

// The render grid is stretched over the window: a texel's height over its
// width, as the plain geometry's height follows from the frame. The
// products are exact, so the one rounding is the quotient's.
double texelRowScale(FrameSize frame, GridSize grid) {
    const double w = frame.width < 1 ? 1 : frame.width;
    const double h = frame.height < 1 ? 1 : frame.height;
    return h * grid.columns / (w * grid.rows);
}

// The modes and palettes colour only a picture in no named colouring: their
// keys go back to one, and so does a style that cannot be taken.
void dropNamedColouring(SteeredView& view) {
    if (!view.style().staged())
        return;
    ColourStyle style = view.style();
    style.colouring.clear();
    view.setStyle(style);
}

// How long the foot of the window names the mode and palette after a change.
constexpr double paletteModeSeconds = 4.0;

// The mode by the number the renderer's --mode takes, and both names. The
// parentheses keep a name's own comma apart from the palette's.
std::string paletteModeNews(const View& view) {
    return "colouring mode " + std::to_string(view.colourMode) + " (" +
           colourModeName(view.colourMode) + "), palette " + paletteName(view.paletteIndex);
}

} // namespace

FractalViewer::FractalViewer(int width, int height) : engines(new Engines()) {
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
    // The engine is about to take another picture: the old one's texels go,
    // and a search for a minibrot of the old view is no longer wanted.
    ahead.stop();
    hunt.abandon();
    forgetRefinement();
    if (view.style().staged())
        startStagedPicture();
    else
        cycling = false;
    pixelBudget = 12000;
    scan = ScanCursor{};
    const FrameSize window = toolkitWindowSize();
    geometry = view.geometryIn(window);
    picture.params = evalParams();
    // Only the deep engine reads the digits; for the plain one the doubles
    // are the whole view.
    picture.deep = view.deepEngineDraws();
    picture.view = picture.deep ? view.precise() : PreciseView{};
    picture.grid = renderGrid;
    // At most maxViewerIterations, which an int holds.
    picture.params.maxIterations = static_cast<int>(view.iterationLimit());
    picture.rowScale = texelRowScale(window, picture.grid);
    engines->prepare(picture);
    stats.renderStart = stats.clockSeconds;
}

void FractalViewer::startStagedPicture() {
    std::string error;
    if ((view.style() != staged.style() || !staged.colouring()) &&
        !staged.use(view.style(), error)) {
        dropNamedColouring(view);
        cycling = false;
        say("colouring not taken: " + error, 8.0);
        return;
    }
    staged.newPicture();
}

void FractalViewer::restartScan() {
    ahead.stop();
    forgetRefinement();
    pixelBudget = 12000;
    scan = ScanCursor{};
    stats.renderStart = stats.clockSeconds;
}

Engine& FractalViewer::engine() { return engines->current(); }

void FractalViewer::openAt(const PreciseView& start) {
    view = SteeredView::openedAt(start, toolkitWindowSize());
    buildPalette();
    updateView();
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
    dropNamedColouring(view);
    view.nextColourMode();
    updateView();
    say(paletteModeNews(view.plain()), paletteModeSeconds);
}

void FractalViewer::nextPalette() {
    dropNamedColouring(view);
    view.nextPalette();
    buildPalette();
    updateView();
    say(paletteModeNews(view.plain()), paletteModeSeconds);
}

// The panel shows from the next frame on; the render goes on undisturbed.
void FractalViewer::toggleStats() { showStats = !showStats; }

void FractalViewer::buildPalette() { generatePalette(view.plain().paletteIndex, palette); }

void FractalViewer::mouseMoved(int, int) {}
