// The block scan's texels evaluated ahead of the window, on threads of their own.
#include "fractal/ScanAhead.h"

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
    stop();
    cancel.store(false);
    engine.cancelWith(&cancel);
    worker = std::thread(&ScanAhead::evaluateScan, this, std::ref(engine), params);
}

void ScanAhead::stop() {
    cancel.store(true);
    if (worker.joinable())
        worker.join();
    std::lock_guard<std::mutex> lock(mutex);
    finished.clear();
    scanDone = false;
}

bool ScanAhead::awaitSlices(double seconds, bool untilEnd) {
    std::unique_lock<std::mutex> lock(mutex);
    return sliceDone.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return untilEnd ? scanDone : !finished.empty(); });
}

void ScanAhead::take(std::vector<EvaluatedSlice>& slices) {
    slices.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (EvaluatedSlice& slice : finished)
        slices.push_back(std::move(slice));
    finished.clear();
}

void ScanAhead::evaluateScan(Engine& engine, EvalParams params) {
    ScanCursor cursor;
    ScanPositions positions;
    int budget = firstBudget;
    while (!cursor.renderDone) {
        collectSlice(cursor, budget, positions);
        EvaluatedSlice slice;
        slice.budget = budget;
        slice.indexes.resize(static_cast<std::size_t>(positions.count));
        const auto began = std::chrono::steady_clock::now();
        engine.evaluate(params, positions.runs.data(), static_cast<int>(positions.runs.size()),
                        slice.indexes.data());
        if (cancel.load())
            break;
        budget = retunedBudget(budget, secondsSince(began));
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(std::move(slice));
            scanDone = cursor.renderDone;
        }
        sliceDone.notify_all();
    }
    engine.cancelWith(nullptr);
}
