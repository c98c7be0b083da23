// Evaluation of image rows into palette indexes, through the engine's batch evaluator.
#include "tool/BandEvaluator.h"

void RowEvaluator::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                            int* indexes) {
    runs.clear();
    for (int r = 0; r < rowCount; ++r)
        runs.push_back(TexelRun{0, firstRow + r, 1, width});
    batch.evaluate(params, runs.data(), rowCount, indexes);
}

BandEvaluator::BandEvaluator(int requested)
    : threads(threadsOrCores(requested)),
      aheadSide(std::make_unique<RowEvaluator>(threads > 1 ? threads - 1 : 1)),
      encoderHelp(threads > 1 ? std::make_unique<RowEvaluator>(1) : nullptr) {}
