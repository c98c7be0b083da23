// The deep lanes' shared state: idle lanes and the zeros they read.
#include "fractal/deep/lanes/DeepLanes.h"

const double deepIdleEntries[2 * deepLaneMaxSteps + 2] = {};

namespace {

const BlaArrays noRuns;
const long long noSpecials[1] = {0};

} // namespace

void DeepLaneState::makeIdle(int lane) {
    zx[lane] = zy[lane] = addX[lane] = addY[lane] = 0.0;
    remaining[lane] = 0.0;
    active[lane] = 0.0;
    orbit[lane] = rebased[lane] = Orbit{deepIdleEntries, deepIdleEntries, deepLaneMaxSteps, false,
                                        &noRuns, noSpecials, 0, 0, 0};
    cx[lane] = cy[lane] = 0.0;
    cExponent[lane] = 0;
    stepped[lane] = inRuns[lane] = runsTaken[lane] = 0;
    dx[lane] = dy[lane] = dStep[lane] = 0.0;
    dExponent[lane] = 0;
    m[lane] = 0;
}
