// Plain perturbation steps of several deep texels at once, in vector lanes.
#pragma once

#include "fractal/BatchEvaluator.h"

// The part of a deep texel's state that plain steps change, for up to
// deepLaneCount texels side by side. A lane without a texel is idle: it
// points at idleOrbit, steps nowhere (active 0) and never reports.
constexpr int deepLaneCount = 8;

struct DeepLaneState {
    alignas(64) double zx[deepLaneCount], zy[deepLaneCount];
    alignas(64) double addX[deepLaneCount], addY[deepLaneCount];
    alignas(64) double remaining[deepLaneCount]; // limit - n
    alignas(64) double active[deepLaneCount];    // 1 or 0
    const double* re[deepLaneCount];
    const double* im[deepLaneCount];
    const double* stop[deepLaneCount]; // the reference's fastSkip marks
    long long m[deepLaneCount];
    double bailout;

    void makeIdle(int lane);
};


// Steps every active lane together, z <- 2 Z z + z^2 + add with the
// arithmetic of deep::Walk::fastStep, until a step leaves some lane with
// something else due (the same conditions as fastStep reports) or maxSteps
// steps are done. Returns the steps taken; `due` gets a bit per lane that
// reported after the last one.
using DeepLaneKernel = int (*)(DeepLaneState& state, int maxSteps, unsigned& due);

DeepLaneKernel deepLaneKernel(InstructionSet isa);
