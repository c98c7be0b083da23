// The deep lanes' shared state: idle lanes and the zeros they read.
#include "fractal/deep/lanes/DeepLanes.h"

#include "fractal/deep/ScaledDerivative.h"

// Resets single lanes and carries their derivatives between the state's parallel arrays and one
// deep::ScaledDerivative, which rescaling and runs read whole, replace and write back. The zeros
// cover two doubles for each step index 0 to 16384, 32770 in all.
const double deepIdleEntries[2 * deepLaneMaxSteps + 2] = {};

namespace {

const BlaArrays noRuns;
// Idle orbits keep this pointer with a specialCount of 0, so the element is not read as an index.
const long long noSpecials[1] = {0};

} // namespace

void DeepLaneState::makeIdle(int lane) {
    zx[lane] = zy[lane] = addX[lane] = addY[lane] = 0.0;
    remaining[lane] = 0.0;
    active[lane] = 0.0;
    // A markMask of 0 means no waiting for the clock.
    orbit[lane] = rebased[lane] = Orbit{
        deepIdleEntries, deepIdleEntries, deepLaneMaxSteps, false, &noRuns, noSpecials, 0, 0, 0};
    cx[lane] = cy[lane] = 0.0;
    cExponent[lane] = 0;
    stepped[lane] = inRuns[lane] = runsTaken[lane] = 0;
    dx[lane] = dy[lane] = dStep[lane] = 0.0;
    dExponent[lane] = 0;
    m[lane] = 0;
    // As -1 is never above m, the next armLane searches the specials afresh.
    nextSpecial[lane] = -1;
}

deep::ScaledDerivative laneDerivative(const DeepLaneState& s, int l) {
    return deep::ScaledDerivative{s.dx[l], s.dy[l], s.dStep[l], s.dExponent[l]};
}

void setLaneDerivative(DeepLaneState& s, int l, const deep::ScaledDerivative& d) {
    s.dx[l] = d.x;
    s.dy[l] = d.y;
    s.dStep[l] = d.stepOverScale;
    s.dExponent[l] = d.exponent;
}

// Changes only the derivative's split into scaled parts and exponent; z stays untouched.
void rescaleLaneDerivative(DeepLaneState& s, int lane) {
    setLaneDerivative(
        s, lane, deep::ScaledDerivative::of(laneDerivative(s, lane).value(), s.step, s.mandelbrot));
}

void runLaneDerivative(DeepLaneState& s, int lane, const BlaRun& run) {
    setLaneDerivative(s, lane, laneDerivative(s, lane).afterRun(run, s.step, s.mandelbrot));
}
