// Hands out the positions of one batch to the workers sharing it.
#pragma once

#include "fractal/EscapeKernels.h"

#include <atomic>

class PointFeed {
public:
    // Positions 0 .. count - 1 are (columns[p], rows[p]); `claimed` counts
    // the positions already handed out and is shared by all workers of the
    // batch.
    PointFeed(const double* columns, const double* rows, int count, std::atomic<int>& claimed);

    bool next(PointRun& run);

private:
    const double* columns;
    const double* rows;
    int count;
    std::atomic<int>& claimed;
};
