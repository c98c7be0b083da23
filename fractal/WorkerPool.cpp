// A few long-lived threads that run one job at a time alongside the caller.
#include "fractal/WorkerPool.h"

// Runs one job at a time on workerCount threads, the caller being worker 0 and the others sleeping
// in serve() between jobs. run() posts a pointer to the job under the mutex, does its own share,
// then waits until `running` falls to zero. With a single job slot, calls to run() must not
// overlap.
WorkerPool::WorkerPool(int threadCount) : workerCount(threadCount < 1 ? 1 : threadCount) {
    threads.reserve(static_cast<std::size_t>(workerCount - 1));
    for (int worker = 1; worker < workerCount; ++worker)
        threads.emplace_back(&WorkerPool::serve, this, worker);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so a thread about to sleep cannot miss the wake-up.
        stopping = true;
    }
    jobPosted.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void WorkerPool::run(const std::function<void(int)>& work) {
    if (workerCount > 1) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = &work;
            running = workerCount - 1;
            ++generation;
        }
        jobPosted.notify_all();
    }
    work(0);
    if (workerCount > 1) {
        std::unique_lock<std::mutex> lock(mutex);
        // The threads call through a pointer to the caller's `work`, which must therefore stay
        // alive until the last one is done.
        jobFinished.wait(lock, [this] { return running == 0; });
        job = nullptr;
    }
}

void WorkerPool::serve(int worker) {
    unsigned long long seen = 0;
    for (;;) {
        const std::function<void(int)>* work;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Comparing generations keeps a thread from running the same job twice.
            jobPosted.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            work = job;
        }
        (*work)(worker);
        bool last;
        {
            std::lock_guard<std::mutex> lock(mutex);
            last = --running == 0;
        }
        if (last)
            jobFinished.notify_one();
    }
}
