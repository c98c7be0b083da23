// Hands out the positions of one batch to the workers sharing it.
#pragma once

#include "fractal/EscapeKernels.h"

#include <atomic>

// Positions are claimed this many at a time: small enough that the workers
// finish a batch together, large enough that claiming costs nothing.
constexpr int pointChunk = 128;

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
