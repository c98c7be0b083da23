// FractalViewer: the one object that holds the whole state of the explorer.
#pragma once

#include "display/FrameClock.h"
#include "display/Transition.h"
#include "fractal/BlockScan.h"
#include "fractal/FramePacing.h"
#include "fractal/MinibrotHunt.h"
#include "fractal/Palette.h"
#include "fractal/Refinement.h"
#include "fractal/ScanAhead.h"
#include "fractal/StagedPicture.h"
#include "fractal/SteeredView.h"
#include "fractal/WheelSteps.h"
#include "fractal/engine/Engine.h"

#include <memory>
#include <string>
#include <vector>

class RenderSurface;
class Engines;
class FractalViewer;

// The single viewer, reached by every window callback.
extern FractalViewer* theViewer;

// Its state is a few whole values: the view the user steers, the geometry
// derived from it, the progress of the render, the zoom transition and the
// frame statistics. The methods live with the subsystem they belong to:
// this file's .cpp (the view), RenderStep.cpp (the evaluation),
// StyleCommands.cpp (the named colouring's settings), display/
// (composition, zooms, clock, panel), snapshot/ (the snapshot) and app/
// (keys and full screen, which need the window toolkit).
class FractalViewer {
public:
    // Needs the window and its GL context; ends with a render of the default
    // view under way.
    FractalViewer(int width, int height);
    ~FractalViewer();
    FractalViewer(const FractalViewer&) = delete;
    FractalViewer& operator=(const FractalViewer&) = delete;

    // View: each command that changes what is drawn ends in updateView.
    void updateView();
    void pan(double dx, double dy);
    void resetView();
    void toggleJulia();
    void nextColourMode();
    void nextPalette();
    void toggleStats();
    // The iteration limit doubled or halved at any depth, between the
    // view's own limit and maxViewerIterations, and said at the foot of the
    // window (IterationKeys.cpp).
    void moreIterations();
    void fewerIterations();

    // The colouring stage (StyleCommands.cpp). A change the kept data can
    // colour recolours the picture shown at once, evaluating nothing; a
    // colouring that needs more of the texels scans the view again. Each
    // change names the colouring and gradient at the foot of the window.
    // The named colourings in turn, then the palette modes again.
    void nextColouring();
    // The built-in gradients in turn.
    void nextGradient();
    // The density times `factor`; an automatic one from the value resolved.
    void scaleDensity(double factor);
    void shiftOffset(double cycles);
    // The offset running on the frame clock, 0.05 of a cycle a second, or still.
    void toggleCycling();
    // Counter-clockwise by `degrees`.
    void turnLight(double degrees);
    // The style the picture is shown in: an automatic density as the value
    // it is coloured with, so that the renderer makes the same colours.
    ColourStyle shownStyle() const;

    // Window
    void resize(int width, int height);
    bool draw();
    void toggleFullScreen();
    void mouseMoved(int x, int y);

    // Input: the toolkit's key codes, translated by app/.
    void handleKey(int key);
    void handleSpecialKey(int key);

    // Engine
    int evaluate(double x, double y);
    // One idle call's share of the render; whether the window should draw
    // a frame for it.
    bool renderStep();
    // Abandons the evaluation and the search under way off this thread, as
    // the program ends.
    void stopEvaluating() {
        ahead.stop();
        hunt.abandon();
        refinement.stop();
    }
    void buildPalette();
    EvalParams evalParams() const { return ::evalParams(view.plain(), geometry); }
    // The engine of the view, prepared or under way.
    Engine& engine();

    // Presentation
    void composeFrame();
    void zoomIn(int x, int y);
    void zoomOut(int x, int y);
    // A wheel step, 2x in or out: the point under the pointer (x, y) stays
    // under it, and a step back returns to the very view.
    void wheelZoom(int x, int y, bool zoomIn);
    void startClock();
    void tickClock();
    void drawStats();
    int panelHeight() const; // of the statistics panel's box, in pixels
    void drawText(int x, int y, const char* text);

    // Snapshot
    void saveSnapshot();
    std::string viewCommand() const;
    // The view as a location file, location_<n>.txt in the working directory.
    void saveLocation();

    // Minibrots: `n` searches off this thread for the one nearest the
    // centre, then goes halfway in depth to it; at a view centred on it, the
    // whole way. A finished search is taken up by renderStep.
    void findMinibrot();
    // To `target` (by its zoom) in one transition, about the window point
    // (atX, atY) where its centre lies now.
    void jumpTo(const PreciseView& target, double atX, double atY, long long leastLimit);

    // A line at the foot of the window: what a search or a save did. Shown
    // for `seconds` from now, or while a search runs when 0.
    void say(const std::string& text, double seconds);
    // What the line says now, if anything: a search's progress, the news
    // while it lasts, a deep view's preparation, the antialiasing's pass.
    std::string footLine();
    void drawMessage();
    // The list of controls over the picture, `h` or F1 to open and close.
    void toggleHelp() { showHelp = !showHelp; }
    void drawHelp();
    // Whether nothing is left to do but show the picture: it is complete,
    // no transition runs and no search has finished untaken. The window
    // then rests until an event.
    bool atRest();
    // The window stops its idle calls: the frame pacing must not take the
    // rest for a frame's cost.
    void rest() { pacing.rests(); }
    // Whether, at rest, something still changes now and then: the panel's
    // clock, a message, a search's progress.
    bool showsSomethingAtRest() const;

    // Antialiasing (Antialiasing.cpp): `a` switches it on or off, off at
    // start. While it is on, a complete picture at rest is refined: its
    // texels become the mean in linear light of 2 x 2 samples each, then of
    // 4 x 4, band after band, evaluated off this thread. Any input abandons
    // the refinement under way; the same picture takes it up again where it
    // stood once the input leaves it at rest, a new picture from the start.
    // Switched off, the picture is shown unrefined again.
    void toggleAntialiasing();
    void abandonRefinement() { refinement.stop(); }
    bool refining() const { return refinement.started(); }
    const RefinementProgress& refinementProgress() const { return refined; }
    // "antialiasing 2 x 2": the pass under way, or the last one once done.
    std::string antialiasingText() const;

    // Opens at a view given on the command line: below the switch the deep
    // engine draws it, digit for digit; a zoom gives the window's height.
    void openAt(const PreciseView& start);

    SteeredView view;
    ViewGeometry geometry; // of `view` at the last updateView
    Picture picture;       // what the engine draws, from the last updateView
    ScanCursor scan;
    int pixelBudget; // scan positions per idle call
    ZoomTransition transition;
    FrameStats stats;
    int windowWidth; // viewport width: the window width raised to a multiple of 4
    int windowHeight;
    bool fullScreen;
    bool showStats;
    bool showHelp = false;
    std::string message; // at the foot of the window, while messageUntil
    double messageUntil = 0.0;
    // Set while the frame for a snapshot is drawn: the line at the foot
    // speaks to the user, and stays out of the picture.
    bool footLineHidden = false;
    RenderSurface* surfaceA; // the two images, owned; the transition says
    RenderSurface* surfaceB; // which is in front
    PaletteEntry palette[paletteSize];
    // The picture in a named colouring, when the view's style names one:
    // the front surface's texel data and its colouring.
    StagedPicture staged;
    bool cycling = false;
    bool antialiasing = false;
    double cycleStartSeconds = 0.0; // the clock's time when the offset was cycleStartOffset
    double cycleStartOffset = 0.0;

private:
    // The plain engine and the deep one, each with its threads; the view's
    // picture picks one.
    std::unique_ptr<Engines> engines;
    // Where texels may be slow, the scan evaluated off this thread; declared
    // after the engines, so that it lets go of them before they go.
    ScanAhead ahead;
    FramePacing pacing;
    MinibrotHunt hunt;
    WheelSteps wheelSteps;
    Refinement refinement;
    RefinementProgress refined;           // of the picture shown
    std::vector<unsigned char> unrefined; // its pixels before the first band
    // Whether a refinement should start now: on, not yet finished, the
    // picture complete and nothing moving.
    bool refinementDue();
    void startRefinement();
    // The bands refined since the last call, painted and uploaded once a
    // frame is due; whether there were any.
    bool paintRefinedBands();
    void paintBand(const RefinedBand& band);
    void endRefinement();
    // The picture changed: its refinement, if any, is over.
    void forgetRefinement();
    void restoreUnrefined();
    // A finished search taken up: the jump, or the news that there is none.
    void takeHunt();
    // renderStep's work: whether the window should draw.
    bool renderOrWait();
    // One slice of the scan with the view's engine, and its upload.
    void renderSlice(Engine& engine, int budget);
    // The slices evaluated ahead, painted and uploaded; whether there were any.
    bool paintEvaluatedSlices();
    bool paintStagedSlices(const std::vector<EvaluatedSlice>& slices);
    // The view's style taken up by the staged picture for a new picture;
    // a style it cannot take (a gradient file gone) is dropped for the
    // palette modes, with a message.
    void startStagedPicture();
    // To `next`, recoloured or scanned again as the kept data allows;
    // `detail` follows the colouring and gradient in the message.
    void applyStyle(const ColourStyle& next, const std::string& detail);
    // The same view from a new scan cursor, the engine as it is prepared.
    void restartScan();
    // What the scan has painted, coloured again from the kept data, and uploaded.
    void recolourShown();
    // The cycling offset at the clock's time, the picture recoloured;
    // whether it changed.
    bool cycleColours();
    // Whether the style names a colouring; else the message says how to
    // choose one.
    bool stageInUse();
};
