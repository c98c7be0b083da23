// The automatic stretch: a density chosen from the picture's own continuous counts.
#include "fractal/AutoDensity.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds the cost whatever the grid's size: at most 40 x 40 runs of two, 3200 texels.
constexpr int latticeSide = 40;
// Steps of a fifth: 0.8^24 is about 1/200, lower than any picture needed.
constexpr int loweringSteps = 24;

std::vector<int> latticeLines(int size) {
    std::vector<int> lines;
    const int count = std::min(size, latticeSide);
    // The product is taken in 64 bits so that a large size can't overflow it. Size 100 gives 0, 2,
    // 5, 7 ... 97; size 0 gives no lines and never divides.
    for (int i = 0; i < count; ++i)
        lines.push_back(static_cast<int>(static_cast<long long>(i) * size / count));
    return lines;
}

double along(Stretch stretch, const TexelData& t) {
    const double mu = t.continuous();
    return stretch == Stretch::logarithmic ? std::log(mu) : mu;
}

// How far apart two gradient positions look: the gradient is cyclic.
double cyclicDistance(double a, double b) {
    const double d = std::fabs(a - b);
    // Whole cycles drop out and the shorter way round counts: 0.95 and 0.05 are 0.1 apart, not
    // 0.9.
    const double f = d - std::floor(d);
    return std::min(f, 1.0 - f);
}

// Divides by the number of differences, so the caller must rule out an empty list first.
double jumpShare(const std::vector<double>& differences, double density) {
    long long jumps = 0;
    for (double d : differences)
        jumps += cyclicDistance(d * density, 0.0) > jumpCycles;
    return static_cast<double>(jumps) / static_cast<double>(differences.size());
}

} // namespace

std::vector<TexelRun> densityLattice(GridSize grid) {
    std::vector<TexelRun> runs;
    const std::vector<int> columns = latticeLines(grid.columns);
    for (int row : latticeLines(grid.rows))
        for (int column : columns) {
            // A single column has no neighbour to pair with. Otherwise the last column's run
            // starts one to the left, so that it stays inside the grid.
            if (grid.columns < 2)
                runs.push_back(TexelRun{column, row, 1, 1});
            else
                runs.push_back(TexelRun{std::min(column, grid.columns - 2), row, 1, 2});
        }
    return runs;
}

std::size_t texelsIn(const TexelRun* runs, int runCount) {
    std::size_t count = 0;
    for (int r = 0; r < runCount; ++r)
        count += static_cast<std::size_t>(runs[r].count);
    return count;
}

std::vector<TexelData> latticeData(TexelDataEvaluator& evaluator, const EvalParams& params,
                                   const std::vector<TexelRun>& lattice) {
    const int runCount = static_cast<int>(lattice.size());
    // Sized before the call, as the evaluator gets only a bare pointer to write through.
    std::vector<TexelData> texels(texelsIn(lattice.data(), runCount));
    evaluator.evaluateData(params, lattice.data(), runCount, needsContinuous, texels.data());
    return texels;
}

double automaticDensity(Stretch stretch, const std::vector<TexelData>& lattice) {
    std::vector<double> positions, differences;
    for (std::size_t i = 0; i < lattice.size(); ++i)
        if (!lattice[i].inside())
            positions.push_back(along(stretch, lattice[i]));
    // Steps by two because texels i and i + 1 are one run's neighbours; dropping inside texels
    // from the lattice beforehand would mispair the rest.
    for (std::size_t i = 0; i + 1 < lattice.size(); i += 2)
        if (!lattice[i].inside() && !lattice[i + 1].inside())
            differences.push_back(along(stretch, lattice[i]) - along(stretch, lattice[i + 1]));
    if (positions.size() < 2)
        return 1.0;
    std::sort(positions.begin(), positions.end());
    const auto at = [&](double share) {
        // Needs the sorted order; the rank is truncated: of 3200 positions, 0.05 takes index 159.
        return positions[static_cast<std::size_t>(share *
                                                  static_cast<double>(positions.size() - 1))];
    };
    const double range = at(0.95) - at(0.05);
    // Counts all alike (a picture far outside the set) have no range to
    // spread; one cycle per unit keeps them a steady colour.
    if (!(range > 1e-9))
        return 1.0;
    double density = automaticCycles / range;
    // With a range of 30 the density starts at 0.05, where a difference of 3 moves 0.15 cycles, a
    // jump; two lowerings make it 0.096, none.
    for (int k = 0; k < loweringSteps && !differences.empty() &&
                    jumpShare(differences, density) > maxJumpShare;
         ++k)
        density *= 0.8;
    return density;
}
