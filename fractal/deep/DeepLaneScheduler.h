// One worker's deep texels on the lanes: each taken by its walk until plain steps can go on in a lane, and back to the walk when the lane stops.
#pragma once

#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/DeepReference.h"
#include "fractal/deep/DeepWalk.h"
#include "fractal/deep/lanes/DeepLanes.h"
#include "fractal/engine/TexelFeed.h"
#include "fractal/platform/Compiler.h"
#include "fractal/platform/InstructionSets.h"

#include <atomic>
#include <optional>

// Usage, on each worker of a call:
//
//     DeepLaneScheduler lanes(shared, counts);
//     lanes.run(finish);   // finish(texel, outcome, walk) for each texel
//
// A texel's walk takes whatever needs more than the lanes do (extended
// range, the table's runs out of the double range, the end of the orbit);
// the lane kernel takes its plain steps, side by side with the other
// lanes' texels, so that the processor overlaps them.
class DeepLaneScheduler {
public:
    // What every worker of one call shares.
    struct Shared {
        const DeepReference& reference;
        const TexelBatch& batch;
        std::atomic<int>& claimed;       // the batch's texels handed out
        const std::atomic<bool>* cancel; // set: abandon the render
        std::atomic<bool>& stopped;      // set once some worker abandoned it
        DeepLaneKernel kernel;
        bool withDistance;
    };

    // counts: this worker's, summed over its texels.
    DeepLaneScheduler(const Shared& shared, DeepCounts& counts);
    DeepLaneScheduler(const DeepLaneScheduler&) = delete;
    DeepLaneScheduler& operator=(const DeepLaneScheduler&) = delete;

    // Until the batch is done or the render abandoned. A template, not a
    // std::function: it is called once a texel.
    template <class Finish> void run(const Finish& finish);

private:
    // Texels a worker claims at a time: few, since one deep texel can take
    // millions of iterations and its neighbours none.
    static constexpr int chunkLength = 8;

    struct Lane {
        std::optional<deep::Walk> walk;
        long long texel = -1;
    };

    bool cancelRequested();
    bool load(Lane& lane);
    void place(int l);
    template <class Finish>
    void finish(Lane& lane, const DeepOutcome& outcome, const Finish& finishTexel);
    template <class Finish> void walkUntilFast(Lane& lane, const Finish& finishTexel);
    template <class Finish> void startLanes(const Finish& finishTexel);
    template <class Finish> void takeDue(unsigned due, const Finish& finishTexel);

    const Shared& shared;
    DeepCounts& counts;
    // The chunk claimed last, of which `used` have gone to the lanes.
    double columns[chunkLength], rows[chunkLength];
    TexelChunk chunk{columns, rows, 0, 0};
    int used = 0;
    TexelFeed feed;
    Lane lanes[deepLaneCount];
    DeepLaneState state;
    int active = 0; // lanes with a texel
};

template <class Finish> void DeepLaneScheduler::run(const Finish& finishTexel) {
    // Plain steps between two looks at the cancel flag: well under a
    // millisecond.
    constexpr int stepsBetweenLooks = 1 << 14;
    startLanes(finishTexel);
    while (active > 0) {
        // A texel can take millions of steps: an abandoned render must not
        // wait for them.
        if (cancelRequested())
            return;
        unsigned due = 0;
        shared.kernel(state, stepsBetweenLooks, due);
        takeDue(due, finishTexel);
    }
}

template <class Finish>
void DeepLaneScheduler::finish(Lane& lane, const DeepOutcome& outcome, const Finish& finishTexel) {
    finishTexel(lane.texel, outcome, *lane.walk);
    counts += lane.walk->counts;
    load(lane);
}

// Runs the lane's texel by the whole rule until plain steps can take over.
template <class Finish>
void DeepLaneScheduler::walkUntilFast(Lane& lane, const Finish& finishTexel) {
    DeepOutcome outcome;
    while (lane.texel >= 0 && !lane.walk->fast())
        if (lane.walk->advance(outcome))
            finish(lane, outcome, finishTexel);
}

template <class Finish> void DeepLaneScheduler::startLanes(const Finish& finishTexel) {
    for (int l = 0; l < deepLaneCount; ++l) {
        if (load(lanes[l]))
            walkUntilFast(lanes[l], finishTexel);
        place(l);
        active += lanes[l].texel >= 0;
    }
}

// The lanes the kernel stopped for, back to their walks and, once the
// lanes can take them on again (a new texel where one finished), placed.
template <class Finish> void DeepLaneScheduler::takeDue(unsigned due, const Finish& finishTexel) {
    for (; due != 0; due &= due - 1) {
        const int l = lowestSetBit(due);
        Lane& lane = lanes[l];
        lane.walk->fromLane(state, l);
        DeepOutcome outcome;
        // A run or the end of the orbit may be due here too.
        if (lane.walk->finishStep(outcome) || lane.walk->advance(outcome))
            finish(lane, outcome, finishTexel);
        walkUntilFast(lane, finishTexel);
        active -= lane.texel < 0;
        place(l);
    }
}
