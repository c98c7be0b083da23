// What the block scan asks of an evaluator: palette indexes for runs of texels.
#pragma once

#include "fractal/Evaluator.h"

// `count` texels of row `row`, `step` columns apart from `column` on.
struct TexelRun {
    int column, row, step, count;
};

// An evaluator the batched scan can hand its positions to. Whatever it does
// inside, indexes[i] must end up as the palette index of the i-th texel of
// the runs taken one after another; the scan paints them in that order.
class TexelEvaluator {
public:
    virtual ~TexelEvaluator() = default;

    virtual void evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                          int* indexes) = 0;
};
