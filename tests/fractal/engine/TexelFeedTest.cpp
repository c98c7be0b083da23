// The feed's chunks: every position of a batch handed out once, in order, with the column and row of its texel.
#include "fractal/engine/TexelFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that a feed splits a batch, given as runs or as explicit positions, into chunks that
// cover it in order. The expected positions are worked out apart from the feed, by expanding the
// runs directly, and are compared with what one feed hands out alone or two hand out between them.
// Feeds that share a batch also share an atomic claim counter, while each is given column and row
// buffers of its own. A final table pins how many chunks one claim takes.
struct Position {
    double column, row;
};

// Every position the feed hands out to one worker, by position.
std::vector<Position> drain(const TexelBatch& batch, int chunkLength, int chunksPerClaim = 1) {
    // A fresh counter at 0 leaves this feed the only claimant, so it must return the whole batch.
    std::atomic<int> claimed{0};
    std::vector<double> columns(static_cast<std::size_t>(chunkLength));
    std::vector<double> rows(static_cast<std::size_t>(chunkLength));
    TexelFeed feed(batch, claimed, chunkLength, columns.data(), rows.data(), chunksPerClaim);
    std::vector<Position> out;
    TexelChunk chunk;
    while (feed.next(chunk)) {
        // With one claimant, a chunk starts where the last one ended: a gap, a repeat or a swapped
        // chunk shows here.
        EXPECT_EQ(chunk.first, static_cast<int>(out.size()));
        EXPECT_GT(chunk.count, 0);
        EXPECT_LE(chunk.count, chunkLength);
        // Copied out before the next call, since the feed has buffers for one chunk only.
        for (int k = 0; k < chunk.count; ++k)
            out.push_back(Position{chunk.columns[k], chunk.rows[k]});
    }
    return out;
}

// Runs of several lengths and steps, one of them empty, so that chunks
// begin and end inside runs and span several.
const std::vector<TexelRun> runs = {{3, 0, 1, 5},  {10, 1, 4, 1},    {0, 2, 2, 0},
                                    {7, 2, 3, 13}, {100, 9, 1, 130}, {-6, 4, 2, 2}};

// Position k of a run lies at column + k * step in the run's row: {7, 2, 3, 13} gives columns 7,
// 10, up to 43 in row 2. The empty run adds nothing, and the total is 151.
std::vector<Position> expectedOfRuns() {
    std::vector<Position> out;
    for (const TexelRun& r : runs)
        for (int k = 0; k < r.count; ++k)
            out.push_back(
                Position{static_cast<double>(r.column + k * r.step), static_cast<double>(r.row)});
    return out;
}

TEST(TexelFeed, HandsOutTheTexelsOfRunsInOrderWhateverTheChunkAndClaimLengths) {
    const std::vector<Position> expected = expectedOfRuns();
    const struct {
        int chunkLength, chunksPerClaim;
    } cases[] = {{1, 1}, {3, 1}, {8, 1}, {128, 1}, {1, 7}, {3, 4}, {8, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "chunks of " << c.chunkLength << ", " << c.chunksPerClaim << " a claim");
        std::vector<int> starts;
        const TexelBatch batch =
            TexelBatch::ofRuns(runs.data(), static_cast<int>(runs.size()), starts);
        ASSERT_EQ(batch.count, static_cast<int>(expected.size()));
        const std::vector<Position> got = drain(batch, c.chunkLength, c.chunksPerClaim);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].column, expected[i].column) << i;
            EXPECT_EQ(got[i].row, expected[i].row) << i;
        }
    }
}

TEST(TexelFeed, HandsOutGivenPositionsWhereTheyLie) {
    // Half columns could not come from a run's whole-number steps. Five positions in chunks of 2
    // leave a last chunk of 1.
    const std::vector<double> columns = {0.5, 1.5, 2.5, 3.5, 4.5};
    const std::vector<double> rows = {9.0, 8.0, 7.0, 6.0, 5.0};
    const TexelBatch batch = TexelBatch::ofPositions(columns.data(), rows.data(), 5);
    const std::vector<Position> got = drain(batch, 2);
    ASSERT_EQ(got.size(), columns.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].column, columns[i]);
        EXPECT_EQ(got[i].row, rows[i]);
    }
}

TEST(TexelFeed, WorkersSharingABatchTakeEachPositionOnce) {
    for (int chunksPerClaim : {1, 3}) {
        SCOPED_TRACE(chunksPerClaim);
        std::vector<int> starts;
        const TexelBatch batch =
            TexelBatch::ofRuns(runs.data(), static_cast<int>(runs.size()), starts);
        // This one counter keeps the two feeds' claims apart; with one each, both would hand out
        // the whole batch.
        std::atomic<int> claimed{0};
        double columnsA[8], rowsA[8], columnsB[8], rowsB[8];
        TexelFeed a(batch, claimed, 8, columnsA, rowsA, chunksPerClaim);
        TexelFeed b(batch, claimed, 8, columnsB, rowsB, chunksPerClaim);
        const std::vector<Position> expected = expectedOfRuns();
        std::vector<int> taken(expected.size(), 0);
        TexelChunk chunk;
        bool aOpen = true, bOpen = true;
        // The feeds take turns on one thread, and one that has returned false is not asked again.
        while (aOpen || bOpen) {
            for (TexelFeed* feed : {&a, &b}) {
                bool& open = feed == &a ? aOpen : bOpen;
                if (!open || !(open = feed->next(chunk)))
                    continue;
                EXPECT_LE(chunk.count, 8);
                for (int k = 0; k < chunk.count; ++k) {
                    // first counts from the start of the batch, not of this feed's share.
                    const std::size_t p = static_cast<std::size_t>(chunk.first + k);
                    ++taken[p];
                    EXPECT_EQ(chunk.columns[k], expected[p].column) << p;
                    EXPECT_EQ(chunk.rows[k], expected[p].row) << p;
                }
            }
        }
        // A count of 0 is a position both feeds skipped, 2 one they both took.
        for (std::size_t p = 0; p < taken.size(); ++p)
            EXPECT_EQ(taken[p], 1) << p;
    }
}

// Claims grow with the batch, so that each worker still has several, and
// stop at 16 chunks.
TEST(TexelFeed, ClaimsSeveralChunksOnlyWhereEachWorkerStillHasSeveralClaims) {
    // 65536 positions are 512 chunks of 128: at 4 a claim, 128 claims for 15 workers. An empty
    // batch still gives 1.
    const struct {
        int count, chunkLength, workers, expected;
    } cases[] = {
        {0, 128, 15, 1},       {12000, 128, 15, 1}, {65536, 128, 15, 4},  {1 << 20, 128, 15, 16},
        {1 << 20, 128, 1, 16}, {5000, 128, 1, 4},   {1 << 20, 8, 64, 16}, {4096, 8, 64, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chunksPerClaim(c.count, c.chunkLength, c.workers), c.expected)
            << c.count << " positions, chunks of " << c.chunkLength << ", " << c.workers
            << " workers";
}

} // namespace
