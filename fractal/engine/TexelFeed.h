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

// How many chunks a worker claims at once when `workers` share a batch of
// `count` positions. The claims' counter is the one memory all of them
// write, and cheap chunks claimed one at a time on many cores make it the
// bottleneck (plain chunks on 15 cores lose a third of their speed to it);
// claims of several chunks, up to 16, that still leave each worker about
// eight claims of the batch, keep them finishing together.
int chunksPerClaim(int count, int chunkLength, int workers);

// One worker's end of a batch.
class TexelFeed {
public:
    // `claimed` counts the positions already handed out and is shared by all
    // workers of the batch, which claim chunksPerClaim chunks of chunkLength
    // positions at a time and hand them out one by one. columnBuffer and
    // rowBuffer are this worker's, chunkLength entries each, for positions
    // given as runs.
    TexelFeed(const TexelBatch& batch, std::atomic<int>& claimed, int chunkLength,
              double* columnBuffer, double* rowBuffer, int chunksPerClaim = 1);

    // Claims the next chunk; false once every position of the batch has
    // been handed out.
    bool next(TexelChunk& chunk);

private:
    void writeRunTexels(int first, int count);

    const TexelBatch& batch;
    std::atomic<int>& claimed;
    int chunkLength;
    int claimLength;
    int claimNext = 0, claimEnd = 0; // this worker's claimed positions not yet handed out
    double* columnBuffer;
    double* rowBuffer;
    int runAt = 0; // the run of the last position claimed; claims only grow
};
