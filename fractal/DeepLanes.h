// Several deep texels stepped at once in vector lanes: plain steps, and the rebases and runs that stay in doubles.
#pragma once

#include "fractal/BatchEvaluator.h"
#include "fractal/BlaTable.h"

// The part of a deep texel's state that the lanes change, for up to
// deepLaneCount texels side by side. A lane without a texel is idle: it
// reads zeros (an array long enough for the longest call) and never reports.
constexpr int deepLaneCount = 8;

// Differences with |z|^2 below this live in extended range; above it every
// term of a step is a normal double or too small to change the sum. The
// one-texel code and the lanes both go by it.
constexpr double deepSmallestDoubleNorm = 0x1p-1000;

// The most steps one call of a lane kernel takes.
constexpr int deepLaneMaxSteps = 1 << 14;

struct DeepLaneState {
    alignas(64) double zx[deepLaneCount], zy[deepLaneCount];
    alignas(64) double addX[deepLaneCount], addY[deepLaneCount];
    alignas(64) double remaining[deepLaneCount]; // limit - n
    alignas(64) double active[deepLaneCount];    // 1 or 0
    // The reference each lane follows, and where rebasing leads it.
    struct Orbit {
        const double* z;    // re and im side by side
        const double* stop; // the fastSkip marks
        long long last;     // the index of the last entry
        bool lastNearBailout;
        const BlaArrays* table;
    };
    Orbit orbit[deepLaneCount], rebased[deepLaneCount];
    long long m[deepLaneCount];
    // c over one exponent, for runs of the table.
    double cx[deepLaneCount], cy[deepLaneCount];
    int cExponent[deepLaneCount];
    // Runs taken since the lane took its texel: iterations and runs.
    long long skipped[deepLaneCount], skips[deepLaneCount];
    double bailout;

    void makeIdle(int lane);
};


// Steps every active lane together, z <- 2 Z z + z^2 + add with the
// arithmetic of deep::Walk's plain steps, until a step leaves some lane
// with something else due (the limit passed, an escape, z below the double
// range, a stop mark: a skip, or the reference's end where its last value
// lies near the bailout) or maxSteps (at most deepLaneMaxSteps) steps are
// done. A rebase (|Z + z| < |z|, or the end of the reference) and a run of
// the table that keep z in the double range the lanes take themselves, as
// deep::Walk would.
// Returns the steps taken; `due` gets a bit per lane that reported after
// the last one.
using DeepLaneKernel = int (*)(DeepLaneState& state, int maxSteps, unsigned& due);

DeepLaneKernel deepLaneKernel(InstructionSet isa);
