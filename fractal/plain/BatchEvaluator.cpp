// Evaluates many texels at once: vector kernels on every core, the same indexes as evaluatePoint.
#include "fractal/plain/BatchEvaluator.h"

#include "fractal/plain/PlainTexelData.h"
#include "fractal/kernels/EscapeKernels.h"
#include "fractal/engine/TexelFeed.h"
#include "fractal/engine/WorkerPool.h"

#include <atomic>
#include <thread>

// Evaluates batches of texels given as positions or as runs, into colour indexes through a vector
// or scalar kernel, or into full texel data one point at a time. Both ways wrap the input in a
// TexelBatch and let the workers draw chunks from it through feeds that share one atomic counter.
// Each worker has its own scratch, but the scratch, run starts and index table belong to the
// evaluator, so calls on one evaluator must not overlap.
int threadsOrCores(int requested) {
    if (requested > 0)
        return requested;
    // hardware_concurrency may return 0 when the core count is unknown; one thread is used then.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// The kernel is looked up from instructionSetInUse and scratch is sized from pool, so the class
// must declare those members before the ones that read them.
BatchEvaluator::BatchEvaluator(int threads, InstructionSet isa)
    : instructionSetInUse(runnableInstructionSet(isa)),
      kernel(instructionSetEntry(instructionSetInUse).escapeKernel),
      pool(new WorkerPool(threadsOrCores(threads))),
      scratch(static_cast<std::size_t>(pool->size())) {
    for (Scratch& s : scratch) {
        s.columns.assign(kernelChunkLength, 0.0);
        s.rows.assign(kernelChunkLength, 0.0);
        // Only the scalar kernel gets orbit buffers; for the others these vectors stay empty.
        if (instructionSetInUse == InstructionSet::scalar) {
            s.orbitX.assign(orbitCapacity, 0.0);
            s.orbitY.assign(orbitCapacity, 0.0);
        }
    }
}

BatchEvaluator::~BatchEvaluator() = default;

int BatchEvaluator::threadCount() const { return pool->size(); }

void BatchEvaluator::evaluate(const EvalParams& params, const double* columns, const double* rows,
                              int count, int* indexes) {
    evaluateBatch(params, TexelBatch::ofPositions(columns, rows, count), indexes);
}

void BatchEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                              int* indexes) {
    evaluateBatch(params, TexelBatch::ofRuns(runs, runCount, runStarts), indexes);
}

void BatchEvaluator::evaluateBatch(const EvalParams& params, const TexelBatch& batch,
                                   int* indexes) {
    std::atomic<int> claimed{0};
    const int claim = chunksPerClaim(batch.count, kernelChunkLength, pool->size());
    // Fetched before any worker starts, because the call may rebuild the table that they all then
    // read.
    const int* byCount = indexesByCount(params);
    auto work = [&](int worker) {
        Scratch& s = scratch[static_cast<std::size_t>(worker)];
        TexelFeed feed(batch, claimed, kernelChunkLength, s.columns.data(), s.rows.data(), claim);
        const KernelWorkspace workspace{byCount, s.orbitX.data(), s.orbitY.data()};
        s.iterations = kernel(params, feed, indexes, workspace);
    };
    // A small batch runs worker 0 alone, so counts left by the other workers from an earlier batch
    // would otherwise enter the sum.
    for (Scratch& s : scratch)
        s.iterations = 0;
    // A batch of one chunk is not worth waking the other threads for.
    if (batch.count <= kernelChunkLength)
        work(0);
    else
        pool->run(work);
    iterations = 0;
    for (const Scratch& s : scratch)
        iterations += s.iterations;
}

void BatchEvaluator::evaluateData(const EvalParams& params, const TexelRun* runs, int runCount,
                                  Needs needs, TexelData* data) {
    const TexelBatch batch = TexelBatch::ofRuns(runs, runCount, runStarts);
    std::atomic<int> claimed{0};
    const int claim = chunksPerClaim(batch.count, kernelChunkLength, pool->size());
    // Positions are read by place in the chunk, results written by place in the batch: with first
    // = 256 and k = 3, columns[3] goes to data[259], whichever worker has the chunk.
    auto work = [&](int worker) {
        Scratch& s = scratch[static_cast<std::size_t>(worker)];
        TexelFeed feed(batch, claimed, kernelChunkLength, s.columns.data(), s.rows.data(), claim);
        TexelChunk chunk{nullptr, nullptr, 0, 0};
        while (feed.next(chunk))
            for (int k = 0; k < chunk.count; ++k)
                data[chunk.first + k] =
                    plainTexelData(params, chunk.columns[k], chunk.rows[k], needs);
    };
    if (batch.count <= kernelChunkLength)
        work(0);
    else
        pool->run(work);
}

// Modes 3 and 7 colour with the last iterate too; all others by the count.
const int* BatchEvaluator::indexesByCount(const EvalParams& params) {
    if (params.colouredBy(ColourMode::smoothedCount) ||
        params.colouredBy(ColourMode::distanceEstimate))
        return nullptr;
    // The table is kept between batches and rebuilt when the colour mode or the iteration limit
    // changes.
    if (params.colourMode != countMode || params.maxIterations != countLimit) {
        // A cap of 3 gives five entries: 0 unused by the loop, 1 to 3 escaped, 4 inside. Any
        // negative cap becomes -1, which leaves a single entry, the inside one.
        const int cap = iterationCap(params) < 0 ? -1 : iterationCap(params);
        countIndexes.assign(static_cast<std::size_t>(cap + 2), 0);
        for (int n = 1; n <= cap; ++n)
            countIndexes[static_cast<std::size_t>(n)] =
                escapedIndex(params, n, 0.0, OrbitDerivative{0.0, 0.0, false});
        countIndexes[static_cast<std::size_t>(cap + 1)] = insideIndex;
        countMode = params.colourMode;
        countLimit = params.maxIterations;
    }
    return countIndexes.data();
}
