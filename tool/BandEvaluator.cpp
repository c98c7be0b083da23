// Evaluation of image rows into palette indexes, through the plain batch evaluator or the deep one.
#include "tool/BandEvaluator.h"

#include "fractal/batch/BatchEvaluator.h"
#include "fractal/deep/DeepEvaluator.h"

#include <algorithm>

void RowEvaluator::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                            int* indexes) {
    runs.clear();
    for (int r = 0; r < rowCount; ++r)
        runs.push_back(TexelRun{0, firstRow + r, 1, width});
    texels.evaluate(params, runs.data(), rowCount, indexes);
}

BandEvaluator::BandEvaluator(int requested) : threads(threadsOrCores(requested)) {
    auto ahead = std::make_unique<BatchEvaluator>(threads > 1 ? threads - 1 : 1);
    engine = instructionSetName(ahead->instructionSet());
    wrap(std::move(ahead), threads > 1 ? std::make_unique<BatchEvaluator>(1) : nullptr);
}

BandEvaluator::BandEvaluator(int requested, std::shared_ptr<const DeepReference> reference)
    : threads(threadsOrCores(requested)),
      engine("deep engine, reference orbit of " +
             std::to_string(std::min(reference->first().orbit.last(),
                                     reference->maxIterations())) +
             " iterations") {
    auto ahead = std::make_unique<DeepEvaluator>(threads > 1 ? threads - 1 : 1);
    ahead->use(reference);
    std::unique_ptr<DeepEvaluator> encoder;
    if (threads > 1) {
        encoder = std::make_unique<DeepEvaluator>(1);
        encoder->use(reference);
    }
    wrap(std::move(ahead), std::move(encoder));
}

BandEvaluator::~BandEvaluator() = default;

void BandEvaluator::wrap(std::unique_ptr<TexelEvaluator> aheadEvaluator,
                         std::unique_ptr<TexelEvaluator> encoderEvaluator) {
    aheadTexels = std::move(aheadEvaluator);
    encoderTexels = std::move(encoderEvaluator);
    aheadSide = std::make_unique<RowEvaluator>(*aheadTexels);
    if (encoderTexels)
        encoderHelp = std::make_unique<RowEvaluator>(*encoderTexels);
}
