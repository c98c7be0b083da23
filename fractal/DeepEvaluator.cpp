// Evaluates the texels of a deep view on every core, against one prepared reference.
#include "fractal/DeepEvaluator.h"

#include "fractal/BatchEvaluator.h"
#include "fractal/WorkerPool.h"

#include <algorithm>

namespace {

// Texels a thread claims at a time: few, since one deep texel can take
// millions of iterations and its neighbours none.
constexpr long long chunkTexels = 8;

} // namespace

// The worker slots are sized from the pool, so the class must declare pool before perWorker.
DeepEvaluator::DeepEvaluator(int threads)
    : pool(std::make_unique<WorkerPool>(threadsOrCores(threads))),
      perWorker(static_cast<std::size_t>(pool->size())) {}

DeepEvaluator::~DeepEvaluator() = default;

int DeepEvaluator::threadCount() const { return pool->size(); }

// Must come before evaluate, which dereferences the reference unchecked, and not during one, since
// the workers use both the reference and the counts reset here.
void DeepEvaluator::use(std::shared_ptr<const DeepReference> r) {
    reference = std::move(r);
    for (WorkerCounts& w : perWorker)
        w.counts = DeepCounts();
}

// Sums what the workers have added over all batches since the last use().
DeepCounts DeepEvaluator::counts() const {
    DeepCounts total;
    for (const WorkerCounts& w : perWorker)
        total += w.counts;
    return total;
}

void DeepEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                             int* indexes) {
    cancelled = false;
    // The leading 0 keeps back() valid with no runs; run counts 3, 5 and 2 give 0, 3, 8, 10.
    runStarts.assign(1, 0);
    for (int i = 0; i < runCount; ++i)
        runStarts.push_back(runStarts.back() + runs[i].count);
    const long long total = runStarts.back();
    std::atomic<long long> next{0};
    std::atomic<bool> stopped{false};
    const DeepReference& ref = *reference;
    const bool withDistance = params.colouredBy(ColourMode::distanceEstimate);
    pool->run([&](int worker) {
        DeepCounts& counts = perWorker[static_cast<std::size_t>(worker)].counts;
        std::size_t run = 0;
        for (;;) {
            // The atomic add alone makes claims disjoint, so relaxed order is enough. With 20
            // texels the claims are 0-7, 8-15 and 16-19.
            const long long first = next.fetch_add(chunkTexels, std::memory_order_relaxed);
            if (first >= total)
                return;
            const long long last = std::min(first + chunkTexels, total);
            for (long long i = first; i < last; ++i) {
                // Checked before each texel; on a stop, the indexes of texels not yet evaluated
                // are left unwritten.
                if (cancel && cancel->load(std::memory_order_relaxed)) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                // Ends within the array because i is below total, the last entry.
                while (runStarts[run + 1] <= i)
                    ++run;
                if (runStarts[run] > i)
                    run = static_cast<std::size_t>(
                        std::upper_bound(runStarts.begin(), runStarts.end(), i) -
                        runStarts.begin() - 1);
                const TexelRun& r = runs[run];
                const long long k = i - runStarts[run];
                const double column = r.column + static_cast<double>(k * r.step);
                const DeepOutcome o = deepEscape(ref, column, r.row, withDistance, counts);
                // Each i belongs to one claim, so workers write separate entries without a lock,
                // in run order whoever computes them.
                indexes[i] = deepOutcomeIndex(params, o);
            }
        }
    });
    // Stays false if the cancel request came too late for a worker to see it, as the batch is then
    // complete.
    cancelled = stopped.load();
}
