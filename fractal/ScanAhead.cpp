// The block scan's texels evaluated ahead of the window, on threads of their own.
#include "fractal/ScanAhead.h"

#include "fractal/AutoDensity.h"
#include "fractal/platform/Seconds.h"

#include <algorithm>
#include <chrono>

namespace {

// The first slices are small, so the first coarse blocks show at once.
constexpr int firstBudget = 1024;
constexpr int budgetLimit = 1 << 16;
// A slice aims at about this long: long enough that waiting for its last
// texel, while the other threads have nothing left, costs a few percent.
constexpr double sliceSeconds = 0.1;

// A wide dead zone keeps the budget from swinging: a slice of 1024 positions that took 0.03 s is
// followed by one of 2048, one that took 0.25 s by one of 512, and anything from 0.05 to 0.2 s
// leaves the size alone.
int retunedBudget(int budget, double took) {
    if (took < sliceSeconds / 2)
        return std::min(budget * 2, budgetLimit);
    if (took > sliceSeconds * 2)
        return std::max(budget / 2, 64);
    return budget;
}

} // namespace

ScanAhead::~ScanAhead() { stop(); }

void ScanAhead::start(Engine& engine, const EvalParams& params) {
    launch(engine, params, false, 0, {});
}

void ScanAhead::startData(Engine& engine, const EvalParams& params, Needs needs,
                          std::vector<TexelRun> lattice) {
    launch(engine, params, true, needs, std::move(lattice));
}

void ScanAhead::launch(Engine& engine, const EvalParams& params, bool data, Needs needs,
                       std::vector<TexelRun> lattice) {
    // Joins the previous worker first: it reads latticeRuns without the lock, and assigning to a
    // std::thread that is still joinable would terminate the program.
    stop();
    latticeRuns = std::move(lattice);
    // stop() left the flag set; it must be cleared before the worker starts, or the first slice
    // would be dropped as cancelled.
    cancel.store(false);
    engine.cancelWith(&cancel);
    // The worker gets its own copy of params but only a reference to the engine, which must
    // therefore outlive it.
    worker = std::thread(&ScanAhead::evaluateScan, this, std::ref(engine), params, data, needs);
}

void ScanAhead::stop() {
    cancel.store(true);
    if (worker.joinable())
        worker.join();
    latticeRuns.clear();
    std::lock_guard<std::mutex> lock(mutex);
    finished.clear();
    scanDone = false;
    latticeTexels.clear();
    latticeReady = false;
}

bool ScanAhead::awaitSlices(double seconds, bool untilEnd) {
    std::unique_lock<std::mutex> lock(mutex);
    // scanDone stays set after the last slices are taken, so a later wait for the end returns at
    // once. A cancelled scan that breaks off early never sets it.
    return sliceDone.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return untilEnd ? scanDone : !finished.empty() || latticeReady;
    });
}

void ScanAhead::take(std::vector<EvaluatedSlice>& slices) {
    slices.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (EvaluatedSlice& slice : finished)
        slices.push_back(std::move(slice));
    finished.clear();
}

bool ScanAhead::takeLattice(std::vector<TexelData>& texels) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!latticeReady)
        return false;
    texels = std::move(latticeTexels);
    // A moved-from vector's contents are unspecified, so it is emptied explicitly.
    latticeTexels.clear();
    latticeReady = false;
    return true;
}

bool ScanAhead::evaluateLattice(Engine& engine, const EvalParams& params) {
    std::vector<TexelData> texels = latticeData(engine, params, latticeRuns);
    if (cancel.load())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        latticeTexels = std::move(texels);
        latticeReady = true;
    }
    sliceDone.notify_all();
    return true;
}

void ScanAhead::evaluateScan(Engine& engine, EvalParams params, bool data, Needs needs) {
    ScanCursor cursor;
    ScanPositions positions;
    int budget = firstBudget;
    bool latticeDue = !latticeRuns.empty();
    while (!cursor.renderDone) {
        collectSlice(cursor, budget, positions);
        EvaluatedSlice slice;
        // Recorded before the retuning below: the painter steps its own cursor by this same
        // budget, so that its positions match the slice's values.
        slice.budget = budget;
        const auto began = std::chrono::steady_clock::now();
        const int runCount = static_cast<int>(positions.runs.size());
        if (data) {
            slice.data.resize(static_cast<std::size_t>(positions.count));
            engine.evaluateData(params, positions.runs.data(), runCount, needs, slice.data.data());
        } else {
            slice.indexes.resize(static_cast<std::size_t>(positions.count));
            engine.evaluate(params, positions.runs.data(), runCount, slice.indexes.data());
        }
        // A cancelled evaluation may have left values unwritten, so the slice is dropped, not
        // queued.
        if (cancel.load())
            break;
        budget = retunedBudget(budget, secondsSince(began));
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(std::move(slice));
            // Set under the same lock as the push, so whoever sees the scan done also finds its
            // last slice.
            scanDone = cursor.renderDone;
        }
        sliceDone.notify_all();
        // After the first pass, which shows the whole picture coarsely.
        if (latticeDue && cursor.blockSize != 8) {
            latticeDue = false;
            if (!evaluateLattice(engine, params))
                break;
        }
    }
    // The loop's normal end and both breaks lead here, so the engine stops consulting this
    // object's flag before stop() has joined the thread.
    engine.cancelWith(nullptr);
}
