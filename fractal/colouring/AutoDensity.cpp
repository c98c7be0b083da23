// The automatic stretch: a density chosen from the picture's own continuous counts.
#include "fractal/colouring/AutoDensity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int latticeSide = 64;

std::vector<int> latticeLines(int size) {
    std::vector<int> lines;
    const int count = std::min(size, latticeSide);
    for (int i = 0; i < count; ++i)
        lines.push_back(static_cast<int>(static_cast<long long>(i) * size / count));
    return lines;
}

} // namespace

std::vector<TexelRun> densityLattice(GridSize grid) {
    std::vector<TexelRun> runs;
    const std::vector<int> columns = latticeLines(grid.columns);
    for (int row : latticeLines(grid.rows))
        for (int column : columns)
            runs.push_back(TexelRun{column, row, 1, 1});
    return runs;
}

double automaticDensity(Stretch stretch, std::vector<TexelData> samples) {
    std::vector<double> along;
    for (const TexelData& t : samples)
        if (!t.inside()) {
            const double mu = t.continuous();
            along.push_back(stretch == Stretch::logarithmic ? std::log(mu) : mu);
        }
    if (along.size() < 2)
        return 1.0;
    std::sort(along.begin(), along.end());
    const auto at = [&](double share) {
        return along[static_cast<std::size_t>(share * static_cast<double>(along.size() - 1))];
    };
    const double range = at(0.95) - at(0.05);
    // Counts all alike (a picture far outside the set) have no range to
    // spread; one cycle per unit keeps them a steady colour.
    if (!(range > 1e-9))
        return 1.0;
    return automaticCycles / range;
}
