// A deep view's render in the viewer: the reference built on a thread of its own.
#include "fractal/deep/DeepRender.h"

#include <system_error>
#include <thread>

// One request's build. The thread that builds holds it as long as it runs,
// so an abandoned job outlives its render.
struct DeepRender::Job {
    DeepRequest request;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    DeepProgress progress;
    DeepStatus status = DeepStatus::ready;
    std::shared_ptr<const DeepReference> reference;
};

DeepRender::DeepRender() = default;

DeepRender::~DeepRender() { stop(); }

void DeepRender::start(const DeepRequest& request) {
    stop();
    job = std::make_shared<Job>();
    job->request = request;
    inUse = false;
    const std::shared_ptr<Job> building = job;
    const auto build = [building] {
        building->status = DeepReference::build(building->request, building->reference,
                                                &building->cancel, &building->progress);
        building->done.store(true, std::memory_order_release);
    };
    try {
        std::thread(build).detach();
    } catch (const std::system_error&) {
        build(); // no thread to spare: the build holds this idle call
    }
}

void DeepRender::stop() {
    if (job)
        job->cancel.store(true, std::memory_order_relaxed);
    job.reset();
    inUse = false;
}

bool DeepRender::ready() {
    if (!job || !job->done.load(std::memory_order_acquire) || job->status != DeepStatus::ready)
        return false;
    if (!inUse) {
        evaluator.use(job->reference);
        inUse = true;
    }
    return true;
}

DeepStatus DeepRender::status() const {
    return job && job->done.load(std::memory_order_acquire) ? job->status : DeepStatus::ready;
}

bool DeepRender::failed() const { return status() != DeepStatus::ready; }

int DeepRender::stage() const { return job ? job->progress.stage.load() : 0; }

long long DeepRender::orbitIterations() const {
    return job ? job->progress.orbit.iterations.load() : 0;
}

const DeepRequest& DeepRender::request() const {
    static const DeepRequest none;
    return job ? job->request : none;
}
