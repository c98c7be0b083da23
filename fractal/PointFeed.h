// Hands out the positions of one batch, as plane points, to the workers sharing it.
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
    // batch. re and im are this worker's buffers of
    // pointChunk + pointRunPadding entries.
    PointFeed(const EvalParams& params, const double* columns, const double* rows, int count,
              std::atomic<int>& claimed, double* re, double* im);

    bool next(PointRun& run);

private:
    const EvalParams& params;
    const double* columns;
    const double* rows;
    int count;
    std::atomic<int>& claimed;
    double* re;
    double* im;
};
