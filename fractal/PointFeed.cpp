// Hands out the positions of one batch, as plane points, to the workers sharing it.
#include "fractal/PointFeed.h"

PointFeed::PointFeed(const EvalParams& params, const double* columns, const double* rows, int count,
                     std::atomic<int>& claimed, double* re, double* im)
    : params(params), columns(columns), rows(rows), count(count), claimed(claimed), re(re), im(im) {}

bool PointFeed::next(PointRun& run) {
    const int first = claimed.fetch_add(pointChunk, std::memory_order_relaxed);
    if (first >= count)
        return false;
    const int taken = count - first < pointChunk ? count - first : pointChunk;
    // The same mapping as evaluatePoint: product first, then sum.
    for (int k = 0; k < taken; ++k) {
        re[k] = columns[first + k] * params.stepX + params.originX;
        im[k] = rows[first + k] * params.stepY + params.originY;
    }
    run = PointRun{columns + first, rows + first, re, im, first, taken};
    return true;
}

bool nextPoints(PointFeed& feed, PointRun& run) { return feed.next(run); }
