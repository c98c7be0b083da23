// Evaluates the texels of a deep view on every core, against one prepared reference.
#include "fractal/deep/DeepEvaluator.h"

#include "fractal/plain/BatchEvaluator.h"
#include "fractal/deep/DeepLaneScheduler.h"
#include "fractal/engine/WorkerPool.h"

// Spreads the texels of a call over a worker pool, with one lane scheduler on each worker drawing
// from a shared claim counter. Both evaluate methods go through walkTexels and differ in what they
// store for a finished texel. use() must come first, since walkTexels dereferences the reference.
DeepEvaluator::DeepEvaluator(int threads, InstructionSet isa)
    : instructionSetInUse(runnableInstructionSet(isa)),
      pool(std::make_unique<WorkerPool>(threadsOrCores(threads))),
      perWorker(static_cast<std::size_t>(pool->size())) {}

// Defined here because the header only forward-declares WorkerPool, which unique_ptr needs
// complete to delete.
DeepEvaluator::~DeepEvaluator() = default;

int DeepEvaluator::threadCount() const { return pool->size(); }

void DeepEvaluator::use(std::shared_ptr<const DeepReference> r) {
    reference = std::move(r);
    for (WorkerCounts& w : perWorker)
        w.counts = DeepCounts();
}

// The slots are plain integers that workers write during a call, so read them between calls.
DeepCounts DeepEvaluator::counts() const {
    DeepCounts total;
    for (const WorkerCounts& w : perWorker)
        total += w.counts;
    return total;
}

template <class Finish>
void DeepEvaluator::walkTexels(const TexelRun* runs, int runCount, bool withDistance,
                               const Finish& finishTexel) {
    cancelled = false;
    const TexelBatch batch = TexelBatch::ofRuns(runs, runCount, runStarts);
    std::atomic<int> claimed{0};
    std::atomic<bool> stopped{false};
    // Holds references to the locals above, so every worker must be done before this function
    // returns.
    const DeepLaneScheduler::Shared shared{
        *reference,  batch,   claimed,
        cancel,      stopped, instructionSetEntry(instructionSetInUse).deepLaneKernel,
        withDistance};
    pool->run([&](int worker) {
        DeepLaneScheduler lanes(shared, perWorker[static_cast<std::size_t>(worker)].counts);
        lanes.run(finishTexel);
    });
    // Taken from what the workers saw, not from the flag: one raised after their last look leaves
    // a complete result.
    cancelled = stopped.load();
}

void DeepEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                             int* indexes) {
    walkTexels(runs, runCount, params.colouredBy(ColourMode::distanceEstimate),
               [&](long long texel, const DeepOutcome& o, const deep::Walk&) {
                   // Each texel has its own element, so workers write without a lock.
                   indexes[texel] = deepOutcomeIndex(params, o);
               });
}

void DeepEvaluator::evaluateData(const EvalParams&, const TexelRun* runs, int runCount, Needs needs,
                                 TexelData* data) {
    walkTexels(runs, runCount, (needs & needsDerivative) != 0,
               [&](long long texel, const DeepOutcome&, const deep::Walk& walk) {
                   // Read the walk here: the scheduler resets it for the lane's next texel right
                   // after this callback.
                   data[texel] = texelDataOf(walk.escapeEnd(), needs);
               });
}
