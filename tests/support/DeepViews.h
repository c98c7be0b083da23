// Deep views the tests share, each chosen for what its texels go through.
#pragma once

#include "fractal/deep/DeepReference.h"
#include "tests/support/DeepCentres.h"

// The spirals about the Misiurewicz point i, 1e-120 wide on a 64 x 64 grid
// with a limit of 10000: every texel escapes after some three hundred
// iterations, most of them taken in runs of the table, and filaments run
// between the spirals. |Z| stays between 1 and 2 along the reference, so
// runs of thousands of steps hold.
DeepRequest misiurewiczSpirals();

// Twenty texels beside the minibrot of period 252 near the 1e14 public
// location, 2e-19 wide on a 64 x 64 grid with a limit of 20000. The
// minibrot, about 4e-20 across, covers a few texels; texels on and about it
// pass near 0 at every multiple of 252, where the reference passes far from
// it. Some texels are inside, the others escape at varied counts.
DeepRequest besideMinibrot();

// The same minibrot far deeper, on its edge: runs of hundreds of steps hold
// there and cross the reference's near-zero passes.
DeepRequest deepBesideMinibrot();

// Just past the cusp, 1e-20 wide with a limit of 1000: the reference escapes
// after about a hundred iterations, so its table holds runs of 16 to 64
// steps but none of 128, and texels reach the reference's end, where they
// escape with it or rebase.
DeepRequest shortReference();

// The Julia set of constant `k` about `centre`, `width` wide on a 64 x 64
// grid with a limit of 5000.
DeepRequest juliaRequest(const DecimalPoint& k, const DecimalPoint& centre, const char* width);
