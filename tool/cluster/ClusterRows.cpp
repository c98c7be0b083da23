// Rank 0's rows of a cluster render: bands handed to the ranks as they ask, gathered back in order.
#include "tool/cluster/ClusterRows.h"

#include "tool/cluster/BandPlan.h"

#include <algorithm>
#include <exception>

namespace {

// How long rank 0's own thread waits for a message before it looks at its
// own evaluation again: as long as a look for a message may sleep.
constexpr double gatherSeconds = 0.002;

} // namespace

ClusterRows::ClusterRows(const EvalParams& evalParams, PixelLayout pixelLayout, int w, int h,
                         RowEvaluator& own, IndexDump indexDump, Progress& bar, int& failedRank)
    : params(evalParams), layout(pixelLayout), width(w), height(h), local(own), dump(indexDump),
      progress(bar), ranks(cluster::size()), failingRank(failedRank) {}

ClusterRows::~ClusterRows() {
    // After a failure the caller ends every rank at once.
    if (failure.empty() && encoding == bandCount - 1)
        releaseRanks();
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    changed.notify_all();
    if (localThread.joinable())
        localThread.join();
}

bool ClusterRows::allocate() {
    const BandPlan plan = BandPlan::of(width, height, ranks);
    bandRows = plan.rows;
    bandCount = plan.count;
    window = plan.window;
    try {
        localThread = std::thread([this] { runLocal(); });
    } catch (const std::exception& e) {
        failure = std::string("cannot start the render: ") + e.what();
        return false;
    }
    return true;
}

std::size_t ClusterRows::bandValues(const Band& band) const {
    return static_cast<size_t>(band.rowCount) * static_cast<size_t>(width) *
           static_cast<size_t>(layout.valuesPerPixel());
}

Band ClusterRows::bandOf(int band) const {
    const int first = band * bandRows;
    return Band{first, std::min(bandRows, height - first)};
}

const int* ClusterRows::row(int r) {
    const int band = r / bandRows;
    if (band != encoding) {
        if (!waitFor(band))
            return nullptr;
        values = std::move(finished[band]);
        finished.erase(band);
        encoding = band;
        if (values.size() != bandValues(bandOf(band))) {
            failure = "a rank sent a band of the wrong size";
            return nullptr;
        }
        if (!dumpIndexes(values))
            return nullptr;
        handOut(); // the window moved on
        const Band rows = bandOf(band);
        progress.update(rows.firstRow + rows.rowCount, height);
    }
    return values.data() + static_cast<size_t>(r - band * bandRows) * static_cast<size_t>(width) *
                               static_cast<size_t>(layout.valuesPerPixel());
}

bool ClusterRows::waitFor(int band) {
    while (finished.find(band) == finished.end()) {
        handOut();
        if (!gather())
            return false;
    }
    return true;
}

// Bands to whoever waits for one, rank 0's own thread first; once every
// band is out, a rank that asks is told to stop.
void ClusterRows::handOut() {
    const auto mayHandOut = [this] {
        return nextBand < bandCount && nextBand <= encoding + window;
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (localBand < 0 && !localDone && mayHandOut()) {
            localBand = nextBand++;
            changed.notify_all();
        }
    }
    while (!waiting.empty() && (mayHandOut() || nextBand >= bandCount)) {
        const int to = waiting.back();
        waiting.pop_back();
        released += nextBand >= bandCount;
        cluster::sendBand(to, nextBand < bandCount ? bandOf(nextBand++) : Band{});
    }
}

// The image is complete, but a rank may still be on its way to its first
// request (the others drew every band first), or its last may not be in:
// each is answered until every rank has been told to stop.
void ClusterRows::releaseRanks() {
    while (released < ranks - 1) {
        handOut();
        int from = 0;
        Band band;
        std::vector<int> indexes;
        if (cluster::receiveFinished(gatherSeconds, from, band, indexes))
            waiting.push_back(from);
    }
}

// One look for finished work: rank 0's own band, or a message within
// `gatherSeconds`. False once a rank has failed.
bool ClusterRows::gather() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!localFailure.empty()) {
            failure = localFailure;
            failingRank = 0;
            return false;
        }
        if (localDone) {
            finished[localBand] = std::move(localIndexes);
            localBand = -1;
            localDone = false;
            return true;
        }
    }
    int from = 0;
    std::string why;
    if (cluster::receiveFailure(from, why)) {
        failure = why;
        failingRank = from;
        return false;
    }
    Band band;
    std::vector<int> indexes;
    if (!cluster::receiveFinished(gatherSeconds, from, band, indexes))
        return true;
    if (band.rowCount > 0)
        finished[band.firstRow / bandRows] = std::move(indexes);
    waiting.push_back(from);
    return true;
}

void ClusterRows::runLocal() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return quitting || (localBand >= 0 && !localDone); });
        if (quitting)
            return;
        const Band band = bandOf(localBand);
        lock.unlock();
        std::vector<int> indexes(bandValues(band));
        std::string why;
        try {
            local.evaluate(params, width, band.firstRow, band.rowCount, indexes.data());
        } catch (const std::exception& e) {
            why = std::string("render failed: ") + e.what();
        }
        lock.lock();
        localIndexes = std::move(indexes);
        localFailure = why;
        localDone = true;
    }
}

bool ClusterRows::dumpIndexes(const std::vector<int>& indexes) {
    return !dump.file || writeIndexes(dump, indexes.data(), indexes.size(), dumpBytes, failure);
}

void runWorker(const EvalParams& params, int width, PixelLayout layout, RowEvaluator& rows) {
    cluster::sendFinished(Band{}, {});
    for (;;) {
        const Band band = cluster::receiveBand();
        if (band.rowCount == 0)
            return;
        std::vector<int> indexes(static_cast<size_t>(band.rowCount) * static_cast<size_t>(width) *
                                 static_cast<size_t>(layout.valuesPerPixel()));
        try {
            rows.evaluate(params, width, band.firstRow, band.rowCount, indexes.data());
        } catch (const std::exception& e) {
            cluster::sendFailure(std::string("render failed: ") + e.what());
            return;
        }
        cluster::sendFinished(band, indexes);
    }
}
