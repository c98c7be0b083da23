// Hands out the positions of one batch to the workers sharing it.
#include "fractal/engine/PointFeed.h"

// Splits a batch among workers through one shared counter: next() moves it on by pointChunk, then
// describes the claimed positions either by pointers into the source's own arrays or as texels
// expanded into this worker's buffers, which its next claim overwrites.
PointFeed::PointFeed(const PointSource& batch, std::atomic<int>& claimedSoFar, double* columns,
                     double* rows)
    : source(batch), claimed(claimedSoFar), columnBuffer(columns), rowBuffer(rows) {}

bool PointFeed::next(PointRun& run) {
    const int first = claimed.fetch_add(pointChunk, std::memory_order_relaxed);
    if (first >= source.count)
        return false;
    const int taken = source.count - first < pointChunk ? source.count - first : pointChunk;
    if (source.runs == nullptr) {
        run = PointRun{source.columns + first, source.rows + first, first, taken};
        return true;
    }
    writeRunTexels(first, taken);
    run = PointRun{columnBuffer, rowBuffer, first, taken};
    return true;
}

void PointFeed::writeRunTexels(int first, int count) {
    for (int k = 0; k < count; ++k) {
        const int position = first + k;
        // A loop rather than a single step, because other workers may have claimed several whole
        // runs since this feed's last claim.
        while (source.runStarts[runAt + 1] <= position)
            ++runAt;
        const TexelRun& texels = source.runs[runAt];
        columnBuffer[k] = texels.column + texels.step * (position - source.runStarts[runAt]);
        rowBuffer[k] = texels.row;
    }
}

bool nextPoints(PointFeed& feed, PointRun& run) { return feed.next(run); }
