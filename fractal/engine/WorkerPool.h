// A few long-lived threads that run one job at a time alongside the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // `threads` counts the calling thread: threads - 1 are started here and
    // wait for jobs until the pool is destroyed. Values below 1 count as 1.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return workerCount; }

    // Calls job(worker) once for each worker 0 .. size() - 1, worker 0 on
    // the calling thread, and returns when every call has returned. One run
    // at a time; the job must not throw.
    void run(const std::function<void(int)>& job);

private:
    void serve(int worker);
    void waitForWorkers();

    int workerCount;
    std::mutex mutex;
    std::condition_variable jobPosted;
    std::condition_variable jobFinished;
    const std::function<void(int)>* job = nullptr;
    std::atomic<unsigned long long> generation{0}; // counts the jobs posted
    std::atomic<int> running{0};                   // started workers still in the job
    int sleeping = 0;                              // workers blocked on jobPosted
    bool stopping = false;
    std::vector<std::thread> threads;
};
