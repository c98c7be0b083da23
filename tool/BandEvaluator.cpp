// Evaluation of image rows into palette indexes, through the engine's batch evaluator.
#include "tool/BandEvaluator.h"

#include <thread>

void RowEvaluator::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                            int* indexes) {
    runs.clear();
    for (int r = 0; r < rowCount; ++r)
        runs.push_back(TexelRun{0, firstRow + r, 1, width});
    batch.evaluate(params, runs.data(), rowCount, indexes);
}

namespace {

int threadsFor(int requested) {
    if (requested > 0)
        return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

} // namespace

BandEvaluator::BandEvaluator(int requested)
    : threads(threadsFor(requested)),
      aheadSide(std::make_unique<RowEvaluator>(threads > 1 ? threads - 1 : 1)),
      encoderHelp(threads > 1 ? std::make_unique<RowEvaluator>(1) : nullptr) {}
