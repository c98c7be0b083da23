// FractalViewer: the one object that holds the whole state of the explorer.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"

class RenderSurface;
class FractalViewer;

// The single viewer, reached by every window callback.
extern FractalViewer* theViewer;

class FractalViewer {
public:
    // Needs the window and its GL context; ends with a render of the default
    // view under way.
    FractalViewer(int width, int height);
    ~FractalViewer();
    FractalViewer(const FractalViewer&) = delete;
    FractalViewer& operator=(const FractalViewer&) = delete;

    // View
    void updateView();
    void pan(double dx, double dy);
    void resetView();
    void toggleJulia();

    // Window
    void resize(int width, int height);
    bool draw();
    void toggleFullScreen();
    void mouseMoved(int x, int y);

    // Input
    void handleKey(int key);
    void handleSpecialKey(int key);

    // Engine
    int evaluate(double x, double y);
    void renderStep();
    void buildPalette();
    EvalParams evalParams() const;

    // Presentation
    void composeFrame();
    void zoomIn(int x, int y);
    void zoomOut(int x, int y);
    void startClock();
    void tickClock();
    void drawStats();
    void drawText(int x, int y, const char* text);

    // Snapshot
    void saveSnapshot();

    int windowWidth; // viewport width: the window width raised to a multiple of 4
    int windowHeight;
    float framesPerSecond;
    float clockSeconds;
    int framesThisSecond;
    bool fullScreen;
    RenderSurface* surfaceA;
    RenderSurface* surfaceB;
    RenderSurface* frontSurface; // rendered into, drawn on top when zooming in
    RenderSurface* backSurface;  // the previous image during a transition
    bool showStats;
    bool renderDone;
    bool juliaMode;
    bool transitionActive;
    bool zoomingOut;
    int scanX;
    int scanY;
    int pixelBudget;
    int blockSize;
    int blockStep;
    int skipMask;
    int colourMode;
    int iterationScale;
    int maxIterations;
    int bailout;
    double transitionStart;
    double transitionSeconds;
    double renderStart;
    double renderSeconds;
    PaletteEntry palette[paletteSize];
    int paletteIndex;
    double viewWidth;
    double centerX;
    double centerY;
    double juliaX;
    double juliaY;
    double originX;
    double originY;
    double stepX;
    double stepY;
    double viewHeight;
    double distanceThreshold;
};
