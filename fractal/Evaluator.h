// Escape-time evaluation of one texel into a palette index.
#pragma once

// Orbit entries 0 .. maxIterations + 1, and maxIterations is at most 4096.
constexpr int orbitCapacity = 4098;

// Scratch for the distance-estimate mode; meaningful only during one call.
extern double orbitX[orbitCapacity];
extern double orbitY[orbitCapacity];

// Palette indexes outside the generated range.
constexpr int insideIndex = 1024; // black: the set itself
constexpr int secondIndex = 1025;

// The colouring modes: what decides the colour of a point that escapes.
// Points that never escape are black in every mode.
enum class ColourMode {
    flat = 0,             // palette entry 0 for every escape
    parity = 1,           // black or the second colour by the parity of the count
    countCycle = 2,       // the count, cycling through the palette
    smoothedCount = 3,    // the count smoothed by |z|^2 at the escape
    limitShare = 4,       // the count as a share of the iteration limit
    oddEvenBy4 = 5,       // the count, even counts shifted by 4 entries
    oddEvenBy32 = 6,      // the count, even counts shifted by 32 entries
    distanceEstimate = 7, // the boundary, found by the distance estimate
};
constexpr int colourModeCount = 8;

// Everything an evaluation reads of the viewer; constant during a render.
struct EvalParams {
    double originX, originY;
    double stepX, stepY;
    bool juliaMode;
    double juliaX, juliaY;
    int maxIterations; // 256 .. 4096
    int bailout;       // escape radius squared
    int colourMode;    // 0 .. 7
    double distanceThreshold;

    // Not for the vector kernels' files: an inline function emitted there
    // could stand in for every caller, compiled for their instruction set.
    bool colouredBy(ColourMode mode) const { return colourMode == static_cast<int>(mode); }
};

// x and y are the texel's column and row. orbitXs and orbitYs must hold
// orbitCapacity entries each; only colour mode 7 uses them.
int evaluatePoint(const EvalParams& params, double x, double y, double* orbitXs, double* orbitYs);

// Evaluation in two steps, shared by this scalar evaluator and the vector
// kernels: the escape-time iteration, then the colouring of its outcome.

// How the iteration of one point ended: escaped after n iterations with
// r2 = x2 + y2 of its last iterate, or not escaped when n passed the cap.
struct EscapeOutcome {
    int n;
    double r2;
    bool escaped;
};

// The largest n that can still end in an escape: maxIterations, held to
// what the orbit arrays can store.
int iterationCap(const EvalParams& params);

// Iterates texel (x, y); in colour mode 7 stores the orbit as it goes.
EscapeOutcome escapeTime(const EvalParams& params, double x, double y, double* orbitXs,
                         double* orbitYs);

// The distance-estimate derivative d <- 2 z d + 1 of an escaped orbit.
// overflow: a component passed 1e9 on the way, which puts the point on the
// boundary whatever the estimate says.
struct OrbitDerivative {
    double dx, dy;
    bool overflow;
};

// The derivative after the steps j = 0 .. n - 1 over a stored orbit.
OrbitDerivative orbitDerivative(int n, const double* orbitXs, const double* orbitYs);

// The palette index of a point that escaped after n iterations; derivative
// is read in colour mode 7 only.
int escapedIndex(const EvalParams& params, int n, double r2, const OrbitDerivative& derivative);

// The palette index of an outcome of escapeTime, with the orbit it stored.
int outcomeIndex(const EvalParams& params, const EscapeOutcome& outcome, const double* orbitXs,
                 const double* orbitYs);

// The outcome of an escape after n iterations with r2 = x^2 + y^2 of the
// escaping iterate, for the two modes that need more than n: mode 3's
// smoothed count, and mode 7's distance estimate from orbit entries 0 .. n - 1.
int smoothedCountIndex(int n, double r2);
// A smoothed count's value v wrapped into the generated colours, at any
// depth: the index of its whole part.
int smoothedValueIndex(double v);
int distanceEstimateIndex(int n, double r2, double threshold, const double* orbitXs,
                          const double* orbitYs);

// The distance-estimate threshold for a view with these texel sizes.
double distanceThresholdFor(double stepX, double stepY);
