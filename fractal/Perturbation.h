// One texel of a deep Mandelbrot view as a small difference from the reference orbit, in doubles.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/ReferenceOrbit.h"

// The texel at offset (dcx, dcy) from the reference point, iterated as
// z_{k+1} = 2 Z_k z_k + z_k^2 + dc by the evaluator's counting rules: the
// orbit starts at the point itself, n counts the steps, the point is inside
// once n passes maxIterations and escapes at the first n where
// |Z + z|^2 >= bailout. When |Z_m + z_m| < |z_m|, or at the end of the
// stored reference, the texel continues from the start of the reference
// with z = Z_m + z_m (rebasing), so one reference serves the whole view.
// Offsets must stay within the double range (widths above about 1e-300).
EscapeOutcome perturbedEscape(const ReferenceOrbit& orbit, double dcx, double dcy,
                              long long maxIterations, int bailout);
