// The automatic stretch: a density chosen from the picture's own continuous counts.
#pragma once

#include "fractal/colouring/ColourStyle.h"
#include "fractal/colouring/TexelData.h"
#include "fractal/engine/TexelEvaluator.h"
#include "fractal/ViewGeometry.h"

#include <vector>

// The texels the automatic density is chosen from: a lattice of up to
// 64 x 64 over the grid, columns (i * columns) / 64 and rows likewise, the
// same for a grid whatever evaluates it. On the viewer's 1024-texel grid
// they lie on multiples of 16, all of them in the scan's first pass.
std::vector<TexelRun> densityLattice(GridSize grid);

// The density that spreads the central 90% of the samples' continuous
// counts (5th to 95th percentile, escaped texels only) over
// `automaticCycles` gradient cycles in `stretch`. 1 where fewer than two
// samples escaped or their counts are all alike.
double automaticDensity(Stretch stretch, std::vector<TexelData> samples);

constexpr double automaticCycles = 1.0;
