// Several deep texels stepped at once in vector lanes: plain steps, and the rebases and runs that stay in doubles.
#pragma once

#include "fractal/platform/InstructionSets.h"
#include "fractal/deep/BlaTable.h"

// The part of a deep texel's state that the lanes change, for up to
// deepLaneCount texels side by side. A lane without a texel is idle: it
// reads zeros (an array long enough for the longest call) and never reports.
constexpr int deepLaneCount = 8;

// Differences with |z|^2 below this live in extended range; above it every
// term of a step is a normal double or too small to change the sum. The
// one-texel code and the lanes both go by it.
constexpr double deepSmallestDoubleNorm = 0x1p-1000;

// An index past every orbit's end: no entry whose mark is infinity lies ahead.
constexpr long long deepNoSpecial = 1LL << 60;

// The most steps one call of a lane kernel takes.
constexpr int deepLaneMaxSteps = 1 << 14;

// Zeros, as many as one call of a lane kernel can read: what a lane
// without a texel, or one waiting to fall into step, reads.
extern const double deepIdleEntries[];

struct DeepLaneState {
    alignas(64) double zx[deepLaneCount], zy[deepLaneCount];
    alignas(64) double addX[deepLaneCount], addY[deepLaneCount];
    alignas(64) double remaining[deepLaneCount]; // limit - n
    alignas(64) double active[deepLaneCount];    // 1 with a texel, 0 without
    // The reference each lane follows, and where rebasing leads it.
    struct Orbit {
        const double* z;     // re and im side by side
        const double* marks; // DeepReference::Orbit::marks
        long long last;      // the index of the last entry
        bool lastNearBailout;
        const BlaArrays* table;
        // The entries whose mark is infinity, ascending: the lanes stop at
        // each of them by count, without reading marks on the way.
        const long long* specials;
        long long specialCount;
        // Runs are looked for at marks, the indices markFrom + k (markMask +
        // 1); markMask 0 where no mark lets a run start.
        long long markFrom, markMask;
    };
    Orbit orbit[deepLaneCount], rebased[deepLaneCount];
    long long m[deepLaneCount];
    // The first entry after m on the lane's orbit whose mark is infinity
    // (deepNoSpecial: none), or -1 where not known yet: whoever sets the
    // lane's orbit sets -1 here.
    long long nextSpecial[deepLaneCount];
    // c over one exponent, for runs of the table.
    double cx[deepLaneCount], cy[deepLaneCount];
    int cExponent[deepLaneCount];
    // Since the lane took its texel: plain steps, iterations taken in
    // runs, and runs.
    long long stepped[deepLaneCount], inRuns[deepLaneCount], runsTaken[deepLaneCount];
    // With withDerivative (the distance estimate), each lane's derivative
    // as deep::ScaledDerivative holds it, stepped beside z; the texel's
    // width and the kind of set, for bringing it back to scale.
    alignas(64) double dx[deepLaneCount], dy[deepLaneCount], dStep[deepLaneCount];
    int dExponent[deepLaneCount];
    bool withDerivative = false;
    bool mandelbrot = true;
    FloatExp step;
    double bailout;
    // The lanes' steps since the start, which sets when all of them look at
    // their marks together: wherever the count is a multiple of the marks'
    // spacing (markMask + 1 of every orbit with marks).
    long long clock = 0;
    long long markSpacing = 1;

    void makeIdle(int lane);
};

namespace deep {
struct ScaledDerivative;
}

// Lane `lane`'s derivative, read and written whole (deep::Walk hands it over
// so), brought back near 1 over its scale, and carried through a run of the
// table, as deep::ScaledDerivative does for the texel alone. Compiled once,
// for the baseline instruction set: the vector kernels' files call these
// rather than compile that code themselves.
deep::ScaledDerivative laneDerivative(const DeepLaneState& s, int lane);
void setLaneDerivative(DeepLaneState& s, int lane, const deep::ScaledDerivative& d);
void rescaleLaneDerivative(DeepLaneState& s, int lane);
void runLaneDerivative(DeepLaneState& s, int lane, const BlaRun& run);

// Steps every lane with a texel, z <- 2 Z z + z^2 + add with the arithmetic
// of deep::Walk's plain steps (and its derivative before z, where the state
// asks for it), until a step leaves some lane with something
// else due (the limit passed, an escape, z below the double range, a mark
// where a run of the table may start that leaves the double range, or an
// entry whose mark is infinity: the reference's end where its last value
// lies near the bailout, or an entry near the bailout) or maxSteps (at most
// deepLaneMaxSteps) steps are done. A rebase (|Z + z| < |z|, or the end of
// the reference) and a run of the table that keep z in the double range the
// lanes take themselves, as deep::Walk would.
//
// Lanes on an orbit with marks look at them all at once, on the clock: a
// lane whose index is out of step with it (a new texel, a rebase) waits,
// without stepping, until it falls into step. Waiting changes nothing in a
// texel's own steps and runs: only when the lanes take them.
//
// Returns the steps taken; `due` gets a bit per lane that reported after
// the last one. Each is a DeepLaneKernel, one per instruction set.
// They are declared with the table of instruction sets
// (fractal/platform/InstructionSets.h): deepLaneStepsScalar,
// deepLaneStepsSse2, deepLaneStepsAvx2 and deepLaneStepsAvx512.
