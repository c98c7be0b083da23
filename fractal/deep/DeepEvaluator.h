// Evaluates the texels of a deep view on every core, against one prepared reference.
#pragma once

#include "fractal/plain/BatchEvaluator.h"
#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/DeepReference.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "fractal/engine/TexelEvaluator.h"

#include <atomic>
#include <memory>
#include <vector>

class WorkerPool;
namespace deep {
class Walk;
}

// Usage:
//
//     DeepEvaluator evaluator;               // every core
//     evaluator.use(reference);              // built by DeepReference::build
//     evaluator.evaluate(params, runs, count, indexes);
//
// The texels' positions and iteration limit come from the reference; of
// `params` only the colouring is read (colourMode, and maxIterations for
// mode 4, which must be the reference's limit). A cancel flag, when set,
// makes evaluate() return early; the indexes are then incomplete and
// lastCallCancelled() says so.
class DeepEvaluator : public TexelEvaluator, public TexelDataEvaluator {
public:
    // threads: as for BatchEvaluator; an instruction set this processor
    // cannot run is replaced by the best one it can.
    explicit DeepEvaluator(int threads = 0, InstructionSet isa = bestInstructionSet());
    // Its threads, lent out between calls.
    WorkerPool& workers() { return *pool; }
    ~DeepEvaluator() override;
    DeepEvaluator(const DeepEvaluator&) = delete;
    DeepEvaluator& operator=(const DeepEvaluator&) = delete;

    void use(std::shared_ptr<const DeepReference> reference);
    void cancelWith(const std::atomic<bool>* flag) { cancel = flag; }

    void evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                  int* indexes) override;
    void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount, Needs needs,
                      TexelData* data) override;

    bool lastCallCancelled() const { return cancelled; }
    // Iterations of every evaluate() since use(), summed over the texels.
    DeepCounts counts() const;
    int threadCount() const;
    InstructionSet instructionSet() const { return instructionSetInUse; }

private:
    // finish(texel, outcome, walk) for each finished texel: its position
    // among the runs' texels, how it ended and the walk that took it there.
    // A template, not a std::function: it is called once a texel.
    template <class Finish>
    void walkTexels(const TexelRun* runs, int runCount, bool withDistance, const Finish& finish);

    InstructionSet instructionSetInUse;
    std::shared_ptr<const DeepReference> reference;
    std::unique_ptr<WorkerPool> pool;
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled = false;
    struct alignas(64) WorkerCounts {
        DeepCounts counts;
    };
    std::vector<WorkerCounts> perWorker;
    std::vector<int> runStarts;
};
