// Evaluates the texels of a deep view on every core, against one prepared reference.
#include "fractal/deep/DeepEvaluator.h"

#include "fractal/batch/BatchEvaluator.h"
#include "fractal/platform/Compiler.h"
#include "fractal/deep/DeepWalk.h"
#include "fractal/engine/WorkerPool.h"

#include <algorithm>
#include <optional>


DeepEvaluator::DeepEvaluator(int threads, InstructionSet isa)
    : instructionSetInUse(runnableInstructionSet(isa)),
      pool(std::make_unique<WorkerPool>(threadsOrCores(threads))),
      perWorker(static_cast<std::size_t>(pool->size())) {}

DeepEvaluator::~DeepEvaluator() = default;

int DeepEvaluator::threadCount() const { return pool->size(); }

void DeepEvaluator::use(std::shared_ptr<const DeepReference> r) {
    reference = std::move(r);
    for (WorkerCounts& w : perWorker)
        w.counts = DeepCounts();
}

DeepCounts DeepEvaluator::counts() const {
    DeepCounts total;
    for (const WorkerCounts& w : perWorker)
        total += w.counts;
    return total;
}

namespace {

// Texels a thread claims at a time: few, since one deep texel can take
// millions of iterations and its neighbours none.
constexpr long long chunkTexels = 8;

// Texels interleaved on one thread: their plain steps are independent, so
// the processor overlaps them where one texel alone would wait on each
// multiplication.
constexpr int lanesPerThread = deepLaneCount;

// Plain steps between two looks at the cancel flag: well under a millisecond.
constexpr int stepsBetweenLooks = 1 << 14;

// Hands out texels of the runs in chunks, in order, to the threads.
class TexelQueue {
public:
    TexelQueue(const TexelRun* texelRuns, const std::vector<long long>& starts)
        : runs(texelRuns), runStarts(starts) {}

    // The next texel for one thread, or -1 when none is left.
    long long next(long long& chunkNext, long long& chunkEnd) {
        if (chunkNext == chunkEnd) {
            chunkNext = counter.fetch_add(chunkTexels, std::memory_order_relaxed);
            chunkEnd = std::min(chunkNext + chunkTexels, total());
            if (chunkNext >= chunkEnd) {
                chunkNext = chunkEnd;
                return -1;
            }
        }
        return chunkNext++;
    }

    // The column and row of texel i.
    void position(long long i, double& column, double& row) const {
        const std::size_t run = static_cast<std::size_t>(
            std::upper_bound(runStarts.begin(), runStarts.end(), i) - runStarts.begin() - 1);
        const TexelRun& r = runs[run];
        column = r.column + static_cast<double>((i - runStarts[run]) * r.step);
        row = r.row;
    }

    long long total() const { return runStarts.back(); }

private:
    const TexelRun* runs;
    const std::vector<long long>& runStarts;
    std::atomic<long long> counter{0};
};

struct Lane {
    std::optional<deep::Walk> walk;
    long long texel = -1;
};

} // namespace

void DeepEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                             int* indexes) {
    cancelled = false;
    runStarts.assign(1, 0);
    for (int i = 0; i < runCount; ++i)
        runStarts.push_back(runStarts.back() + runs[i].count);
    TexelQueue queue(runs, runStarts);
    std::atomic<bool> stopped{false};
    const DeepReference& ref = *reference;
    const bool withDistance = params.colouredBy(ColourMode::distanceEstimate);
    const DeepLaneKernel kernel = instructionSetEntry(instructionSetInUse).deepLaneKernel;
    pool->run([&](int worker) {
        DeepCounts& counts = perWorker[static_cast<std::size_t>(worker)].counts;
        long long chunkNext = 0, chunkEnd = 0;
        Lane lanes[lanesPerThread];
        // Takes the lane's next texel; false when none is left or the
        // render was abandoned.
        const auto load = [&](Lane& lane) {
            lane.walk.reset();
            lane.texel = -1;
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped.store(true, std::memory_order_relaxed);
                return false;
            }
            const long long i = queue.next(chunkNext, chunkEnd);
            if (i < 0)
                return false;
            double column = 0.0, row = 0.0;
            queue.position(i, column, row);
            lane.walk.emplace(ref, column, row, withDistance);
            lane.texel = i;
            return true;
        };
        const auto finish = [&](Lane& lane, const DeepOutcome& o) {
            indexes[lane.texel] = deepOutcomeIndex(params, o);
            counts += lane.walk->counts;
            return load(lane);
        };
        // Runs the lane by the whole rule until fast steps can take over.
        const auto settle = [&](Lane& lane) {
            DeepOutcome o;
            while (lane.texel >= 0 && !lane.walk->fast())
                if (lane.walk->advance(o))
                    finish(lane, o);
        };
        DeepLaneState state;
        state.bailout = ref.bailout();
        state.markSpacing = 1LL << DeepReference::fastSkipLevel;
        const auto place = [&](int l) {
            Lane& lane = lanes[l];
            if (lane.texel >= 0)
                lane.walk->toLane(state, l);
            else
                state.makeIdle(l);
        };
        int active = 0;
        for (int l = 0; l < lanesPerThread; ++l) {
            if (load(lanes[l]))
                settle(lanes[l]);
            place(l);
            active += lanes[l].texel >= 0;
        }
        while (active > 0) {
            // A texel can take millions of steps: an abandoned render must
            // not wait for them.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            unsigned due = 0;
            kernel(state, stepsBetweenLooks, due);
            for (; due != 0; due &= due - 1) {
                const int l = lowestSetBit(due);
                Lane& lane = lanes[l];
                lane.walk->fromLane(state, l);
                DeepOutcome o;
                // A skip or the end of the orbit may be due here too.
                if (lane.walk->finishStep(o) || lane.walk->advance(o))
                    finish(lane, o);
                settle(lane);
                active -= lane.texel < 0;
                place(l);
            }
        }
    });
    cancelled = stopped.load();
}
