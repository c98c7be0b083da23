// Evaluates the texels of a deep view on every core, against one prepared reference.
#include "fractal/deep/DeepEvaluator.h"

#include "fractal/batch/BatchEvaluator.h"
#include "fractal/platform/Compiler.h"
#include "fractal/deep/DeepWalk.h"
#include "fractal/engine/TexelFeed.h"
#include "fractal/engine/WorkerPool.h"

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
constexpr int chunkLength = 8;

// Texels interleaved on one thread: their plain steps are independent, so
// the processor overlaps them where one texel alone would wait on each
// multiplication.
constexpr int lanesPerThread = deepLaneCount;

// Plain steps between two looks at the cancel flag: well under a millisecond.
constexpr int stepsBetweenLooks = 1 << 14;

struct Lane {
    std::optional<deep::Walk> walk;
    long long texel = -1;
};

// One thread's texels: the chunk it claimed last, of which `used` have
// gone to its lanes.
struct ClaimedTexels {
    double columns[chunkLength], rows[chunkLength];
    TexelChunk chunk{columns, rows, 0, 0};
    int used = 0;
};

} // namespace

template <class Finish>
void DeepEvaluator::walkTexels(const TexelRun* runs, int runCount, bool withDistance,
                               const Finish& finishTexel) {
    cancelled = false;
    const TexelBatch batch = TexelBatch::ofRuns(runs, runCount, runStarts);
    std::atomic<int> claimed{0};
    std::atomic<bool> stopped{false};
    const DeepReference& ref = *reference;
    const DeepLaneKernel kernel = instructionSetEntry(instructionSetInUse).deepLaneKernel;
    pool->run([&](int worker) {
        DeepCounts& counts = perWorker[static_cast<std::size_t>(worker)].counts;
        ClaimedTexels texels;
        TexelFeed feed(batch, claimed, chunkLength, texels.columns, texels.rows);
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
            if (texels.used == texels.chunk.count) {
                if (!feed.next(texels.chunk))
                    return false;
                texels.used = 0;
            }
            const int k = texels.used++;
            lane.walk.emplace(ref, texels.chunk.columns[k], texels.chunk.rows[k], withDistance);
            lane.texel = texels.chunk.first + k;
            return true;
        };
        const auto finish = [&](Lane& lane, const DeepOutcome& o) {
            finishTexel(lane.texel, o, *lane.walk);
            counts += lane.walk->counts;
            return load(lane);
        };
        // Runs the lane by the whole rule until fast steps can take over.
        const auto walkUntilFast = [&](Lane& lane) {
            DeepOutcome o;
            while (lane.texel >= 0 && !lane.walk->fast())
                if (lane.walk->advance(o))
                    finish(lane, o);
        };
        DeepLaneState state;
        state.bailout = ref.bailout();
        state.markSpacing = 1LL << DeepReference::markLevel;
        state.withDerivative = withDistance;
        state.mandelbrot = !ref.juliaSet();
        state.step = ref.step();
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
                walkUntilFast(lanes[l]);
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
                // A run or the end of the orbit may be due here too.
                if (lane.walk->finishStep(o) || lane.walk->advance(o))
                    finish(lane, o);
                walkUntilFast(lane);
                active -= lane.texel < 0;
                place(l);
            }
        }
    });
    cancelled = stopped.load();
}

void DeepEvaluator::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                             int* indexes) {
    walkTexels(runs, runCount, params.colouredBy(ColourMode::distanceEstimate),
               [&](long long texel, const DeepOutcome& o, const deep::Walk&) {
                   indexes[texel] = deepOutcomeIndex(params, o);
               });
}

void DeepEvaluator::evaluateData(const EvalParams&, const TexelRun* runs, int runCount,
                                 Needs needs, TexelData* data) {
    walkTexels(runs, runCount, (needs & needsDerivative) != 0,
               [&](long long texel, const DeepOutcome&, const deep::Walk& walk) {
                   data[texel] = texelDataOf(walk.escapeEnd(), needs);
               });
}


