// The colouring stage's data of chosen texels from any engine, for tests that compare it.
#pragma once

#include "fractal/ViewGeometry.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "tests/support/DeepOracle.h"

#include <vector>

// The data of each texel at `texels`, one run each, in their order.
inline std::vector<TexelData> dataAt(TexelDataEvaluator& evaluator, const EvalParams& params,
                                     const std::vector<TexelPosition>& texels, Needs needs) {
    std::vector<TexelRun> runs;
    for (const TexelPosition& t : texels)
        runs.push_back(TexelRun{static_cast<int>(t.column), static_cast<int>(t.row), 1, 1});
    std::vector<TexelData> data(texels.size());
    evaluator.evaluateData(params, runs.data(), static_cast<int>(runs.size()), needs, data.data());
    return data;
}

// Rows first .. first + count - 1 of a grid, whole, row after row.
inline std::vector<TexelData> rowsOf(TexelDataEvaluator& evaluator, const EvalParams& params,
                                     GridSize grid, int first, int count, Needs needs) {
    std::vector<TexelRun> runs;
    for (int row = first; row < first + count; ++row)
        runs.push_back(TexelRun{0, row, 1, grid.columns});
    std::vector<TexelData> data(static_cast<std::size_t>(grid.columns) *
                                static_cast<std::size_t>(count));
    evaluator.evaluateData(params, runs.data(), count, needs, data.data());
    return data;
}
