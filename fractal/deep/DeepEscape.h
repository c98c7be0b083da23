// One texel of a deep view: perturbation against the reference, rebasing, and runs of the table.
#pragma once

#include "fractal/deep/DeepReference.h"

// How a deep texel's iteration ended, by the point evaluator's counting
// rules: escaped after n iterations with r2 = |z|^2 at the escape, or
// inside once n passed the limit. distance is the distance estimate in
// texels (only when asked for).
struct DeepOutcome {
    long long n;
    double r2;
    bool escaped;
    double distance;
};

// What a texel's iterations were: represented in all, done one by one,
// and taken in runs of the table (in how many runs).
struct DeepCounts {
    long long iterations = 0, stepped = 0, inRuns = 0;
    long long runsTaken = 0;

    DeepCounts& operator+=(const DeepCounts& o) {
        iterations += o.iterations;
        stepped += o.stepped;
        inRuns += o.inRuns;
        runsTaken += o.runsTaken;
        return *this;
    }
};

// The texel at grid position (column, row), which may be fractional.
DeepOutcome deepEscape(const DeepReference& reference, double column, double row, bool withDistance,
                       DeepCounts& counts);

// The palette index of a deep outcome in the colouring mode of `params`
// (its maxIterations the reference's limit). Modes 0 to 6 colour as the
// point evaluator does; mode 3 without its overflow past 1023 iterations,
// and mode 7 by the distance in texels, four texels wide as in plain views.
int deepOutcomeIndex(const EvalParams& params, const DeepOutcome& outcome);
