// Evaluation of a band of image rows into palette indexes, through the engine's batch evaluator.
#include "tool/BandEvaluator.h"

BandEvaluator::BandEvaluator(int threads) : batch(threads) {}

void BandEvaluator::reserve(size_t pixels) {
    columns.resize(pixels);
    rows.resize(pixels);
}

void BandEvaluator::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                             int* indexes) {
    size_t i = 0;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < width; ++c, ++i) {
            columns[i] = c;
            rows[i] = firstRow + r;
        }
    }
    batch.evaluate(params, columns.data(), rows.data(), static_cast<int>(i), indexes);
}
