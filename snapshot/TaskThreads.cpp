// Worker threads taking tasks off one queue.
#include "snapshot/TaskThreads.h"

TaskThreads::TaskThreads(int count) {
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this] { work(); });
}

TaskThreads::~TaskThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // A worker returns only once the queue is empty, so these joins wait for every queued task,
    // not just the running ones.
    for (std::thread& t : threads)
        t.join();
}

std::future<void> TaskThreads::run(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(packaged));
    }
    wake.notify_one();
    return done;
}

void TaskThreads::work() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // The wait ended with the lock held, so an empty queue here means stopping is set;
            // with tasks left, a stopping worker still takes them.
            if (queue.empty())
                return;
            task = std::move(queue.front());
            queue.pop_front();
        }
        // Run outside the lock, so other workers can take tasks meanwhile; an exception goes into
        // the task's future.
        task();
    }
}
