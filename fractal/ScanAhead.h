// The block scan's texels evaluated ahead of the window, on threads of their own.
#pragma once

#include "fractal/BlockScan.h"
#include "fractal/engine/Engine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One slice of the scan, evaluated: what paintSlice needs to paint it,
// palette indexes or, for the colouring stage, texel data.
struct EvaluatedSlice {
    int budget = 0;
    std::vector<int> indexes;
    std::vector<TexelData> data;
};

// Usage, by the window's thread:
//
//     ahead.start(engine, params);      // engine ready; returns at once
//     ...                                // each idle call:
//     ahead.awaitSlices(seconds, false);
//     ahead.take(slices);                // then paintSlice each, in order
//     ...
//     ahead.stop();                      // before the engine is prepared anew
//
// A thread of its own walks a cursor of its own over the scan, slice after
// slice, and hands each slice's positions to the engine, which spreads
// them over its threads. The window's thread never evaluates: it paints
// what is finished, in the scan's order, so a slow texel can hold up only
// the picture's progress, never the window. Slices start small and aim at
// about a tenth of a second, doubling while well under it and halving when
// well over, so the first coarse blocks come at once and the engine then
// works on batches long enough that waiting for a batch's last texel costs
// little.
class ScanAhead {
public:
    ScanAhead() = default;
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // Starts evaluating the scan from a new cursor with `engine`, ready and
    // prepared for `params`. The engine is this object's until stop():
    // nothing else may call it meanwhile. Throws std::system_error when the
    // thread cannot be started.
    void start(Engine& engine, const EvalParams& params);
    // The same for the colouring stage: the slices carry the texels' data
    // with `needs` instead of palette indexes. Once the scan's first pass
    // is evaluated, the texels of `lattice` (none where empty) follow with
    // the continuous count, for takeLattice.
    void startData(Engine& engine, const EvalParams& params, Needs needs,
                   std::vector<TexelRun> lattice);
    // Abandons the evaluation and drops what was not taken; returns as soon
    // as the engine is free, which its cancel flag makes a fraction of a
    // millisecond.
    void stop();
    bool started() const { return worker.joinable(); }

    // Waits up to `seconds` for a slice (or the lattice) not yet taken, or
    // with `untilEnd` for the last slice of the scan; whether it came.
    bool awaitSlices(double seconds, bool untilEnd);
    // The slices finished since the last call, in the scan's order.
    void take(std::vector<EvaluatedSlice>& slices);
    // The lattice's texels, one after another, once they are evaluated;
    // whether they came (once).
    bool takeLattice(std::vector<TexelData>& texels);

private:
    void launch(Engine& engine, const EvalParams& params, bool data, Needs needs,
                std::vector<TexelRun> lattice);
    void evaluateScan(Engine& engine, EvalParams params, bool data, Needs needs);
    // The lattice's texels evaluated and handed over; false if cancelled.
    bool evaluateLattice(Engine& engine, const EvalParams& params);

    std::thread worker;
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable sliceDone;
    std::deque<EvaluatedSlice> finished;
    bool scanDone = false;
    std::vector<TexelRun> latticeRuns; // the worker's until it ends
    std::vector<TexelData> latticeTexels;
    bool latticeReady = false;
};
