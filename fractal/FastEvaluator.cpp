// Evaluates many texels at once: vector kernels on every core, the same indexes as evaluatePoint.
#include "fractal/FastEvaluator.h"

#include "fractal/EscapeKernels.h"
#include "fractal/PointFeed.h"
#include "fractal/WorkerPool.h"

#include <atomic>
#include <thread>

// Turns batches of texels into palette indexes, using the best vector kernel the processor can run
// and a pool of workers. Both evaluate forms wrap their input in a PointSource and meet in
// evaluateBatch, where the workers share one claim counter and each runs the kernel over its own
// feed. The scratch buffers, run starts, count table and iteration total are kept in the object
// between calls, so calls on one evaluator must not overlap.
bool kernelSupported(EvalKernel kernel) {
    switch (kernel) {
    case EvalKernel::scalar:
        return true;
#if defined(FRACTAL_X86_KERNELS)
    case EvalKernel::sse2:
        return true; // part of x86-64 itself
    case EvalKernel::avx2:
        return __builtin_cpu_supports("avx2");
    case EvalKernel::avx512:
        // Both features are required; a processor with only avx512f gets avx2 from bestKernel if
        // it has that.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#endif
    // Builds without the x86 kernels answer false for every vector kernel, which leads bestKernel
    // to scalar.
    default:
        return false;
    }
}

EvalKernel bestKernel() {
    // Ordered from widest to narrowest, as the first supported kernel wins.
    for (EvalKernel kernel : {EvalKernel::avx512, EvalKernel::avx2, EvalKernel::sse2})
        if (kernelSupported(kernel))
            return kernel;
    return EvalKernel::scalar;
}

const char* kernelName(EvalKernel kernel) {
    switch (kernel) {
    case EvalKernel::scalar:
        return "scalar";
    case EvalKernel::sse2:
        return "sse2";
    case EvalKernel::avx2:
        return "avx2";
    case EvalKernel::avx512:
        return "avx512";
    }
    return "?";
}

namespace {

int threadsFor(int requested) {
    if (requested > 0)
        return requested;
    // The standard lets this return 0 when the core count is unknown, hence the fallback to one
    // thread.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

} // namespace

// A kernel the processor lacks is silently replaced by the best one it has. The scratch list takes
// its size from the pool, so the class must declare pool before scratch.
FastEvaluator::FastEvaluator(int threads, EvalKernel kernel)
    : kernelInUse(kernelSupported(kernel) ? kernel : bestKernel()),
      pool(new WorkerPool(threadsFor(threads))),
      scratch(static_cast<std::size_t>(pool->size())) {
    for (Scratch& s : scratch) {
        s.columns.assign(pointChunk, 0.0);
        s.rows.assign(pointChunk, 0.0);
        // Only the scalar kernel is handed these orbit buffers, in evaluateOn.
        if (kernelInUse == EvalKernel::scalar) {
            s.orbitX.assign(orbitCapacity, 0.0);
            s.orbitY.assign(orbitCapacity, 0.0);
        }
    }
}

FastEvaluator::~FastEvaluator() = default;

int FastEvaluator::threadCount() const { return pool->size(); }

void FastEvaluator::evaluate(const EvalParams& params, const double* columns, const double* rows,
                             int count, int* indexes) {
    evaluateBatch(params, PointSource{columns, rows, nullptr, nullptr, 0, count}, indexes);
}

void FastEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                             int* indexes) {
    // Holds the running total before each run, plus a final entry with the grand total: runs of 3
    // and 5 texels give 0, 3, 8.
    runStarts.resize(static_cast<std::size_t>(runCount) + 1);
    int count = 0;
    for (int i = 0; i < runCount; ++i) {
        runStarts[static_cast<std::size_t>(i)] = count;
        count += runs[i].count;
    }
    runStarts[static_cast<std::size_t>(runCount)] = count;
    evaluateBatch(params, PointSource{nullptr, nullptr, runs, runStarts.data(), runCount, count},
                  indexes);
}

void FastEvaluator::evaluateBatch(const EvalParams& params, const PointSource& source,
                                  int* indexes) {
    std::atomic<int> claimed{0};
    // Built before any worker starts, so the workers only read the table.
    const int* byCount = indexesByCount(params);
    auto work = [&](int worker) {
        Scratch& s = scratch[static_cast<std::size_t>(worker)];
        PointFeed feed(source, claimed, s.columns.data(), s.rows.data());
        s.iterations = evaluateOn(worker, params, feed, indexes, byCount);
    };
    // With a single chunk only worker 0 runs, and counts left by the others from an earlier batch
    // would otherwise enter the sum below.
    for (Scratch& s : scratch)
        s.iterations = 0;
    // A batch of one chunk is not worth waking the other threads for.
    if (source.count <= pointChunk)
        work(0);
    else
        pool->run(work);
    iterations = 0;
    for (const Scratch& s : scratch)
        iterations += s.iterations;
}

// Modes 3 and 7 colour with the last iterate too; all others by the count.
const int* FastEvaluator::indexesByCount(const EvalParams& params) {
    if (params.colourMode == 3 || params.colourMode == 7)
        return nullptr;
    // In the modes that get this far, an index depends only on the count, the mode and the limit,
    // so the table survives changes of view.
    if (params.colourMode != countMode || params.maxIterations != countLimit) {
        // The floor of -1 keeps the table at one entry or more, even for a negative limit.
        const int cap = iterationCap(params) < 0 ? -1 : iterationCap(params);
        countIndexes.assign(static_cast<std::size_t>(cap + 2), 0);
        for (int n = 1; n <= cap; ++n)
            countIndexes[static_cast<std::size_t>(n)] =
                escapedIndex(params, n, 0.0, OrbitDerivative{0.0, 0.0, false});
        // An orbit that never escapes ends with n = cap + 1, so its lookup gives the inside
        // colour: a limit of 256 makes 258 entries, with the inside colour at 257.
        countIndexes[static_cast<std::size_t>(cap + 1)] = insideIndex;
        countMode = params.colourMode;
        countLimit = params.maxIterations;
    }
    return countIndexes.data();
}

// byCount goes unused where only the scalar kernel is built.
long long FastEvaluator::evaluateOn(int worker, const EvalParams& params, PointFeed& feed,
                                    int* indexes, [[maybe_unused]] const int* byCount) {
    switch (kernelInUse) {
#if defined(FRACTAL_X86_KERNELS)
    case EvalKernel::sse2:
        return runSse2Kernel(params, feed, indexes, byCount);
    case EvalKernel::avx2:
        return runAvx2Kernel(params, feed, indexes, byCount);
    case EvalKernel::avx512:
        return runAvx512Kernel(params, feed, indexes, byCount);
#endif
    default: {
        Scratch& s = scratch[static_cast<std::size_t>(worker)];
        return runScalarKernel(params, feed, indexes, s.orbitX.data(), s.orbitY.data());
    }
    }
}
