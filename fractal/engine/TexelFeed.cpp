// Hands out the positions of one batch to the workers sharing it, a chunk of consecutive positions at a time.
#include "fractal/engine/TexelFeed.h"

#include "fractal/engine/TexelChunk.h"

// Splits one batch among workers through a single shared atomic counter. A feed adds a whole claim
// to the counter, then cuts that claim into chunks on its own. Batches given as positions are
// served as pointers into the caller's arrays, while runs are expanded into the worker's buffers,
// which the feed's next chunk overwrites.
TexelBatch TexelBatch::ofPositions(const double* columns, const double* rows, int count) {
    return TexelBatch{columns, rows, nullptr, nullptr, 0, count};
}

TexelBatch TexelBatch::ofRuns(const TexelRun* runs, int runCount, std::vector<int>& runStarts) {
    // One entry more than runs, for the end: runs of 3 and 5 texels give 0, 3, 8. The batch keeps
    // a pointer into this vector, so it must not be resized while the batch is in use.
    runStarts.resize(static_cast<std::size_t>(runCount) + 1);
    int count = 0;
    for (int i = 0; i < runCount; ++i) {
        runStarts[static_cast<std::size_t>(i)] = count;
        count += runs[i].count;
    }
    runStarts[static_cast<std::size_t>(runCount)] = count;
    return TexelBatch{nullptr, nullptr, runs, runStarts.data(), runCount, count};
}

int chunksPerClaim(int count, int chunkLength, int workers) {
    constexpr int claimsPerWorker = 8;
    constexpr int mostChunks = 16;
    const long long share = static_cast<long long>(chunkLength) * workers * claimsPerWorker;
    // With 20000 positions, chunks of 128 and 4 workers, share is 4096 and the claim 4 chunks.
    const long long chunks = share > 0 ? count / share : 1;
    return static_cast<int>(chunks < 1 ? 1 : chunks > mostChunks ? mostChunks : chunks);
}

TexelFeed::TexelFeed(const TexelBatch& texels, std::atomic<int>& claimedSoFar, int length,
                     double* columns, double* rows, int chunksPerClaim)
    : batch(texels), claimed(claimedSoFar), chunkLength(length),
      claimLength(length * (chunksPerClaim < 1 ? 1 : chunksPerClaim)), columnBuffer(columns),
      rowBuffer(rows) {}

bool TexelFeed::next(TexelChunk& chunk) {
    if (claimNext >= claimEnd) {
        // Relaxed order is enough: the atomic add alone keeps claims disjoint, and no other data
        // is published through the counter.
        claimNext = claimed.fetch_add(claimLength, std::memory_order_relaxed);
        claimEnd = claimNext + claimLength;
    }
    const int first = claimNext;
    claimNext += chunkLength;
    if (first >= batch.count)
        return false;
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
        // A loop, not a single step, because empty runs share their start with the next run. It
        // ends within the runs because position is below count, the last entry.
        while (batch.runStarts[runAt + 1] <= position)
            ++runAt;
        const TexelRun& texels = batch.runs[runAt];
        columnBuffer[k] = texels.column + texels.step * (position - batch.runStarts[runAt]);
        rowBuffer[k] = texels.row;
    }
}

bool nextChunk(TexelFeed& feed, TexelChunk& chunk) { return feed.next(chunk); }
