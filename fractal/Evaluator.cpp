// Escape-time evaluation and the eight colouring modes.
#include "fractal/Evaluator.h"

#include "fractal/platform/DecimalLog.h"
#include "fractal/Palette.h"

#include <algorithm>
#include <cmath>

double orbitX[orbitCapacity];
double orbitY[orbitCapacity];

// Smoothed count: v = -ln(log10(r2) / 2^n), about n ln 2, so the index grows
// by ln 2 per iteration and the bands blend.
int smoothedCountIndex(int n, double r2) {
    const double l = decimalLog(r2);
    const double p = std::pow(2.0, n); // infinite from n = 1024 on
    const double v = -std::log(l / p);
    return smoothedValueIndex(v);
}

int smoothedValueIndex(double v) {
    // Non-finite values (and, defensively, anything an int cannot hold) get
    // index 0 rather than an undefined conversion.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    const int k = static_cast<int>(v);
    // Orbits that land far beyond the radius in their first few iterations
    // give small negative values; wrapping them to the top of the palette
    // continues the colour cycle instead of reading outside it.
    return ((k % generatedColours) + generatedColours) % generatedColours;
}

namespace {

// The estimate 2 |z| ln|z| / |d| for the escaping iterate z, against the
// threshold; a derivative that overflowed on the way marks the boundary.
int distanceIndex(double r2, double threshold, const OrbitDerivative& d) {
    if (d.overflow)
        return insideIndex;
    const double est = std::log(r2) * std::sqrt(r2) / std::sqrt(d.dx * d.dx + d.dy * d.dy);
    return est < threshold ? insideIndex : secondIndex;
}

} // namespace

// Distance estimate from the stored orbit: d <- 2 z_j d + 1, then
// est = 2 |z| ln|z| / |d| for the escaping iterate z.
int distanceEstimateIndex(int n, double r2, double threshold, const double* ox, const double* oy) {
    return distanceIndex(r2, threshold, orbitDerivative(n, ox, oy));
}

int iterationCap(const EvalParams& params) {
    // The orbit arrays hold entries up to the cap + 1.
    return std::min(params.maxIterations, orbitCapacity - 2);
}

EscapeOutcome escapeTime(const EvalParams& params, double px, double py, double* ox, double* oy) {
    const double re = px * params.stepX + params.originX;
    const double im = py * params.stepY + params.originY;
    const double cx = params.juliaMode ? params.juliaX : re;
    const double cy = params.juliaMode ? params.juliaY : im;
    const int limit = iterationCap(params);
    const double bailout = params.bailout;
    const bool storeOrbit = params.colouredBy(ColourMode::distanceEstimate);

    double x = re, y = im;
    double x2 = x * x, y2 = y * y;
    ox[0] = 0.0;
    oy[0] = 0.0;
    int n = 0;
    for (;;) {
        ++n;
        const double xNew = (x2 - y2) + cx;
        const double yNew = 2.0 * x * y + cy;
        x = xNew;
        y = yNew;
        x2 = x * x;
        y2 = y * y;
        if (storeOrbit) {
            ox[n] = x;
            oy[n] = y;
        }
        // The limit is tested first: an orbit that would leave the radius in
        // iteration limit + 1 still counts as inside.
        if (n > limit)
            return EscapeOutcome{n, x2 + y2, false};
        if (!(x2 + y2 < bailout))
            return EscapeOutcome{n, x2 + y2, true}; // equality (and NaN) counts as escaped
    }
}

OrbitDerivative orbitDerivative(int n, const double* ox, const double* oy) {
    double dx = 0.0, dy = 0.0;
    for (int j = 0; j < n; ++j) {
        const double dxNew = 2.0 * (dx * ox[j] - dy * oy[j]) + 1.0;
        const double dyNew = 2.0 * (dy * ox[j] + dx * oy[j]);
        dx = dxNew;
        dy = dyNew;
        if (std::fabs(dx) > 1000000000.0 || std::fabs(dy) > 1000000000.0)
            return OrbitDerivative{dx, dy, true};
    }
    return OrbitDerivative{dx, dy, false};
}

int escapedIndex(const EvalParams& params, int n, double r2, const OrbitDerivative& derivative) {
    const bool odd = (n % 2) != 0;
    switch (static_cast<ColourMode>(params.colourMode)) {
    case ColourMode::flat: return 0;
    case ColourMode::parity: return insideIndex + n % 2;
    case ColourMode::countCycle: return n % generatedColours;
    case ColourMode::smoothedCount: return smoothedCountIndex(n, r2);
    case ColourMode::limitShare: return n * generatedColours / params.maxIterations;
    case ColourMode::oddEvenBy4: return odd ? n % generatedColours : (n + 4) % generatedColours;
    case ColourMode::oddEvenBy32: return odd ? n % generatedColours : (n + 32) % generatedColours;
    case ColourMode::distanceEstimate:
        return distanceIndex(r2, params.distanceThreshold, derivative);
    }
    return 0;
}

int outcomeIndex(const EvalParams& params, const EscapeOutcome& outcome, const double* ox,
                 const double* oy) {
    if (!outcome.escaped)
        return insideIndex;
    OrbitDerivative derivative{0.0, 0.0, false};
    if (params.colouredBy(ColourMode::distanceEstimate))
        derivative = orbitDerivative(outcome.n, ox, oy);
    return escapedIndex(params, outcome.n, outcome.r2, derivative);
}

int evaluatePoint(const EvalParams& params, double px, double py, double* ox, double* oy) {
    return outcomeIndex(params, escapeTime(params, px, py, ox, oy), ox, oy);
}

double distanceThresholdFor(double stepX, double stepY) {
    // The estimate is about four times the usual |z| ln|z| / (2 |d|), which in
    // turn is close to the distance to the set; four texels of estimate draw a
    // boundary about one texel thick at every zoom depth.
    return 4.0 * std::max(stepX, stepY);
}
