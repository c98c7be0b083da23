// Hands out the positions of one batch to the workers sharing it, a chunk of consecutive positions at a time.
#pragma once

#include "fractal/engine/TexelChunk.h"
#include "fractal/engine/TexelEvaluator.h"

#include <atomic>
#include <vector>

// The positions of a batch: either (columns[p], rows[p]) for p = 0 .. count
// - 1, or the texels of runs one after another, runStarts[i] being the
// position of the first texel of runs[i] and runStarts[runCount] = count.
struct TexelBatch {
    const double* columns;
    const double* rows;
    const TexelRun* runs;
    const int* runStarts;
    int runCount;
    int count;

    static TexelBatch ofPositions(const double* columns, const double* rows, int count);
    // runStarts is the caller's, so that it is kept from batch to batch.
    static TexelBatch ofRuns(const TexelRun* runs, int runCount, std::vector<int>& runStarts);
};

// One worker's end of a batch.
class TexelFeed {
public:
    // `claimed` counts the positions already handed out and is shared by all
    // workers of the batch, which claim chunkLength positions at a time.
    // columnBuffer and rowBuffer are this worker's, chunkLength entries each,
    // for positions given as runs.
    TexelFeed(const TexelBatch& batch, std::atomic<int>& claimed, int chunkLength,
              double* columnBuffer, double* rowBuffer);

    // Claims the next chunk; false once every position of the batch has
    // been handed out.
    bool next(TexelChunk& chunk);

private:
    void writeRunTexels(int first, int count);

    const TexelBatch& batch;
    std::atomic<int>& claimed;
    int chunkLength;
    double* columnBuffer;
    double* rowBuffer;
    int runAt = 0; // the run of the last position claimed; claims only grow
};
