// Hands out the positions of one batch to the workers sharing it.
#include "fractal/PointFeed.h"

// Workers sharing one claimed counter each take the next chunk of positions until count is
// reached.
PointFeed::PointFeed(const double* columns, const double* rows, int count,
                     std::atomic<int>& claimed)
    : columns(columns), rows(rows), count(count), claimed(claimed) {}

bool PointFeed::next(PointRun& run) {
    const int first = claimed.fetch_add(pointChunk, std::memory_order_relaxed);
    if (first >= count)
        return false;
    // The last run may be short: with count 10 and a chunk of 4, it holds 2.
    const int taken = count - first < pointChunk ? count - first : pointChunk;
    run = PointRun{columns + first, rows + first, first, taken};
    return true;
}

bool nextPoints(PointFeed& feed, PointRun& run) { return feed.next(run); }
