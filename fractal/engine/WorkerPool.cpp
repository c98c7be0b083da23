// A few long-lived threads that run one job at a time alongside the caller.
#include "fractal/engine/WorkerPool.h"

#include "fractal/platform/Compiler.h"

#include <chrono>

namespace {

// Waking a blocked thread takes tens of microseconds on a virtual machine,
// as long as a short slice of a render. A thread that has just finished
// therefore watches for the next job (or for its partners) for a while
// before it blocks; renders hand out jobs back to back.
constexpr std::chrono::microseconds spinTime(200);

template <class Done> bool spinUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + spinTime;
    while (!done()) {
        spinPause();
        if (std::chrono::steady_clock::now() > until)
            return false;
    }
    return true;
}

} // namespace

WorkerPool::WorkerPool(int threadCount) : workerCount(threadCount < 1 ? 1 : threadCount) {
    threads.reserve(static_cast<std::size_t>(workerCount - 1));
    for (int worker = 1; worker < workerCount; ++worker)
        threads.emplace_back(&WorkerPool::serve, this, worker);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        generation.fetch_add(1, std::memory_order_release);
    }
    jobPosted.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void WorkerPool::run(const std::function<void(int)>& work) {
    if (workerCount == 1) {
        work(0);
        return;
    }
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex);
        job = &work;
        running.store(workerCount - 1, std::memory_order_relaxed);
        generation.fetch_add(1, std::memory_order_release);
        wake = sleeping > 0;
    }
    if (wake)
        jobPosted.notify_all();
    work(0);
    waitForWorkers();
}

void WorkerPool::waitForWorkers() {
    auto finished = [this] { return running.load(std::memory_order_acquire) == 0; };
    if (spinUntil(finished))
        return;
    std::unique_lock<std::mutex> lock(mutex);
    jobFinished.wait(lock, finished);
}

void WorkerPool::serve(int worker) {
    unsigned long long seen = 0;
    for (;;) {
        auto posted = [&] { return generation.load(std::memory_order_acquire) != seen; };
        if (!spinUntil(posted)) {
            std::unique_lock<std::mutex> lock(mutex);
            ++sleeping;
            jobPosted.wait(lock, posted);
            --sleeping;
        }
        const std::function<void(int)>* work;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
            seen = generation.load(std::memory_order_relaxed);
            work = job;
        }
        (*work)(worker);
        if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking the lock orders this with a caller about to block.
            std::lock_guard<std::mutex> lock(mutex);
            jobFinished.notify_one();
        }
    }
}
