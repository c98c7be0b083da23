// Hands out the positions of one batch to the workers sharing it, a chunk of consecutive positions at a time.
#include "fractal/engine/TexelFeed.h"

#include "fractal/kernels/EscapeKernels.h"

// Describes a batch as coordinate arrays or as runs of texels and deals it out in chunks. next()
// advances the counter all workers share, then points the chunk into the arrays or has
// writeRunTexels expand the claimed texels into this worker's buffers, which its next claim
// overwrites.
TexelBatch TexelBatch::ofPositions(const double* columns, const double* rows, int count) {
    return TexelBatch{columns, rows, nullptr, nullptr, 0, count};
}

TexelBatch TexelBatch::ofRuns(const TexelRun* runs, int runCount, std::vector<int>& runStarts) {
    runStarts.resize(static_cast<std::size_t>(runCount) + 1);
    int count = 0;
    for (int i = 0; i < runCount; ++i) {
        runStarts[static_cast<std::size_t>(i)] = count;
        count += runs[i].count;
    }
    runStarts[static_cast<std::size_t>(runCount)] = count;
    return TexelBatch{nullptr, nullptr, runs, runStarts.data(), runCount, count};
}

TexelFeed::TexelFeed(const TexelBatch& texels, std::atomic<int>& claimedSoFar, int length,
                     double* columns, double* rows)
    : batch(texels), claimed(claimedSoFar), chunkLength(length), columnBuffer(columns),
      rowBuffer(rows) {}

bool TexelFeed::next(TexelChunk& chunk) {
    // Relaxed order is enough: the atomic addition alone makes the claimed ranges disjoint.
    const int first = claimed.fetch_add(chunkLength, std::memory_order_relaxed);
    if (first >= batch.count)
        return false;
    // With count 300 and chunkLength 128 the claims start at 0, 128 and 256, and the last takes
    // 44.
    const int taken = batch.count - first < chunkLength ? batch.count - first : chunkLength;
    if (batch.runs == nullptr) {
        chunk = TexelChunk{batch.columns + first, batch.rows + first, first, taken};
        return true;
    }
    writeRunTexels(first, taken);
    chunk = TexelChunk{columnBuffer, rowBuffer, first, taken};
    return true;
}

void TexelFeed::writeRunTexels(int first, int count) {
    for (int k = 0; k < count; ++k) {
        const int position = first + k;
        // Also steps over empty runs, whose start equals the next one's. The closing entry, count,
        // stops it at the last run.
        while (batch.runStarts[runAt + 1] <= position)
            ++runAt;
        const TexelRun& texels = batch.runs[runAt];
        columnBuffer[k] = texels.column + texels.step * (position - batch.runStarts[runAt]);
        rowBuffer[k] = texels.row;
    }
}

bool nextChunk(TexelFeed& feed, TexelChunk& chunk) { return feed.next(chunk); }
