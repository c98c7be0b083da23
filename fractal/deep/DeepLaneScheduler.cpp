// One worker's deep texels on the lanes: each taken by its walk until plain steps can go on in a lane, and back to the walk when the lane stops.
#include "fractal/deep/DeepLaneScheduler.h"

DeepLaneScheduler::DeepLaneScheduler(const Shared& s, DeepCounts& workerCounts)
    : shared(s), counts(workerCounts), feed(s.batch, s.claimed, chunkLength, columns, rows) {
    state.bailout = s.reference.bailout();
    state.markSpacing = 1LL << DeepReference::markLevel;
    state.withDerivative = s.withDistance;
    state.mandelbrot = !s.reference.juliaSet();
    state.step = s.reference.step();
}

bool DeepLaneScheduler::cancelRequested() {
    if (!shared.cancel || !shared.cancel->load(std::memory_order_relaxed))
        return false;
    shared.stopped.store(true, std::memory_order_relaxed);
    return true;
}

// Takes the lane's next texel; false when none is left or the render was
// abandoned.
bool DeepLaneScheduler::load(Lane& lane) {
    lane.walk.reset();
    lane.texel = -1;
    if (cancelRequested())
        return false;
    if (used == chunk.count) {
        if (!feed.next(chunk))
            return false;
        used = 0;
    }
    const int k = used++;
    lane.walk.emplace(shared.reference, chunk.columns[k], chunk.rows[k], shared.withDistance);
    lane.texel = chunk.first + k;
    return true;
}

void DeepLaneScheduler::place(int l) {
    Lane& lane = lanes[l];
    if (lane.texel >= 0)
        lane.walk->toLane(state, l);
    else
        state.makeIdle(l);
}
