// The automatic stretch: a density chosen from the picture's own continuous counts.
#pragma once

#include "fractal/colouring/ColourStyle.h"
#include "fractal/colouring/TexelData.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "fractal/engine/TexelEvaluator.h"
#include "fractal/ViewGeometry.h"

#include <vector>

// The texels the automatic density is chosen from: a lattice of up to
// 40 x 40 points over the grid, columns (i * columns) / 40 and rows
// likewise, each a run of two texels, the point and its right-hand
// neighbour (the left-hand one at the last column). The same for a grid
// whatever evaluates it.
std::vector<TexelRun> densityLattice(GridSize grid);

// The texels of `runCount` runs, one after another.
std::size_t texelsIn(const TexelRun* runs, int runCount);

// The lattice's texels as automaticDensity takes them: the continuous
// count alone, evaluated by `evaluator` for the view `params` maps.
std::vector<TexelData> latticeData(TexelDataEvaluator& evaluator, const EvalParams& params,
                                   const std::vector<TexelRun>& lattice);

// The density for `stretch`, from the lattice's texels as its runs give
// them: the one that spreads the central 90% of the continuous counts (5th
// to 95th percentile of the escaped texels) over automaticCycles gradient
// cycles, lowered in steps of a fifth until neighbours' gradient positions
// rarely jump: at most maxJumpShare of the escaped pairs farther apart than
// jumpCycles. 1 where fewer than two texels escaped or their counts are all
// alike.
double automaticDensity(Stretch stretch, const std::vector<TexelData>& lattice);

constexpr double automaticCycles = 1.5;
constexpr double jumpCycles = 0.1;
constexpr double maxJumpShare = 0.02;
