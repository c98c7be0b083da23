// A fixed set of threads running queued tasks in order of submission.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class TaskThreads {
public:
    explicit TaskThreads(int count);
    // Runs what is queued, then joins, so that no task outlives what it uses
    // when that was declared before this object.
    ~TaskThreads();
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    std::future<void> run(std::function<void()> task);

private:
    void work();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};
