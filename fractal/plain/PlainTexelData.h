// One texel of a plain view for the colouring stage: the escape-time iteration with what a colouring needs.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/colouring/TexelData.h"

// Texel (column, row) of the view `params` maps, iterated as evaluatePoint
// iterates it (the same count), then continued past the bailout
// (texelDataOf). The derivative is carried in texels of the view's width.
TexelData plainTexelData(const EvalParams& params, double column, double row, Needs needs);
