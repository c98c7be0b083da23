// One texel of a deep view: perturbation against the reference, rebasing, and runs of the table.
#include "fractal/deep/DeepEscape.h"

#include "fractal/platform/DecimalLog.h"
#include "fractal/deep/DeepWalk.h"
#include "fractal/Palette.h"

#include <cmath>

namespace {

// Mode 3's v = -ln(log10(r2) / 2^n), written as n ln 2 - ln(log10(r2)) where
// 2^n would overflow.
int smoothIndex(long long n, double r2) {
    if (n < 1024)
        return smoothedCountIndex(static_cast<int>(n), r2);
    return smoothedValueIndex(static_cast<double>(n) * std::log(2.0) - std::log(decimalLog(r2)));
}

} // namespace

DeepOutcome deepEscape(const DeepReference& reference, double column, double row, bool withDistance,
                       DeepCounts& counts) {
    deep::Walk walk(reference, column, row, withDistance);
    const DeepOutcome outcome = walk.run();
    counts += walk.counts;
    return outcome;
}

int deepOutcomeIndex(const EvalParams& params, const DeepOutcome& outcome) {
    if (!outcome.escaped)
        return insideIndex;
    switch (static_cast<ColourMode>(params.colourMode)) {
    case ColourMode::smoothedCount: return smoothIndex(outcome.n, outcome.r2);
    case ColourMode::limitShare:
        return static_cast<int>(outcome.n * generatedColours / params.maxIterations);
    case ColourMode::distanceEstimate: return outcome.distance < 4.0 ? insideIndex : secondIndex;
    default:
        return escapedIndex(params, static_cast<int>(outcome.n), outcome.r2,
                            OrbitDerivative{0.0, 0.0, false});
    }
}
