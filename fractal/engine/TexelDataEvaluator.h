// What the colouring stage asks of an evaluator: the data of runs of texels, as a colouring needs it.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/colouring/TexelData.h"
#include "fractal/engine/TexelEvaluator.h"

// The counterpart of TexelEvaluator for the colourings beyond the palette
// modes: data[i] ends up as the i-th texel of the runs taken one after
// another, with what `needs` asks for. Of `params`, the plane mapping and
// the limit are read as for palette indexes; the colouring mode is not.
class TexelDataEvaluator {
public:
    virtual ~TexelDataEvaluator() = default;

    virtual void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount,
                              Needs needs, TexelData* data) = 0;
};
