// The worker pool: every worker once per job, all done before run returns.
#include "fractal/engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Small jobs note which worker index ran them, on which thread and how often, in pools of several
// sizes. The test threads read those notes straight after run, without locks, so each check relies
// on run having joined its workers first.
TEST(WorkerPool, eachJobRunsOnceOnEveryWorkerAndJoins) {
    for (int threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.size(), threads);
        std::vector<int> calls(static_cast<std::size_t>(threads), 0);
        for (int job = 1; job <= 200; ++job) {
            std::atomic<int> finished{0};
            pool.run([&](int worker) {
                // A plain int is enough: each worker touches only the slot of its own index, and
                // one job ends before the next starts.
                ++calls[static_cast<std::size_t>(worker)];
                finished.fetch_add(1);
            });
            // run returns only after the last worker is through.
            ASSERT_EQ(finished.load(), threads) << "job " << job;
        }
        for (int c : calls)
            EXPECT_EQ(c, 200);
    }
}

TEST(WorkerPool, workerZeroIsTheCaller) {
    WorkerPool pool(3);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ids(3);
    pool.run(
        [&](int worker) { ids[static_cast<std::size_t>(worker)] = std::this_thread::get_id(); });
    EXPECT_EQ(ids[0], caller);
    EXPECT_NE(ids[1], caller);
    EXPECT_NE(ids[2], caller);
    EXPECT_NE(ids[1], ids[2]);
}

TEST(WorkerPool, sizeBelowOneMeansTheCallerAlone) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.size(), 1);
    int calls = 0;
    // With one worker the job runs on the calling thread.
    pool.run([&](int worker) {
        EXPECT_EQ(worker, 0);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

} // namespace
