// Hands out the positions of one batch to the workers sharing it.
#pragma once

#include "fractal/kernels/EscapeKernels.h"
#include "fractal/engine/TexelEvaluator.h"

#include <atomic>

// The positions of a batch: either (columns[p], rows[p]) for p = 0 .. count
// - 1, or the texels of runs one after another, runStarts[i] being the
// position of the first texel of runs[i] and runStarts[runCount] = count.
struct PointSource {
    const double* columns;
    const double* rows;
    const TexelRun* runs;
    const int* runStarts;
    int runCount;
    int count;
};

class PointFeed {
public:
    // `claimed` counts the positions already handed out and is shared by all
    // workers of the batch. columnBuffer and rowBuffer are this worker's,
    // pointChunk entries each, for positions given as runs.
    PointFeed(const PointSource& source, std::atomic<int>& claimed, double* columnBuffer,
              double* rowBuffer);

    bool next(PointRun& run);

private:
    void writeRunTexels(int first, int count);

    const PointSource& source;
    std::atomic<int>& claimed;
    double* columnBuffer;
    double* rowBuffer;
    int runAt = 0; // the run of the last position claimed; claims only grow
};
