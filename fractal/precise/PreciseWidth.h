// A precise view's width as an MPFR number, for the code that computes with it.
#pragma once

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseView.h"

// The grid's width at the precision of `width`: the width as given, or
// 4 / Z * columns / rows for a zoom (the grid's height spans 4 / Z).
void gridWidth(MpfrNumber& width, const PreciseView& view, GridSize grid);
