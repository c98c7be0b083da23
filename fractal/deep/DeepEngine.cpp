// The deep engine: the reference prepared on a thread of its own, the texels on every core.
#include "fractal/deep/DeepEngine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// One request's build. The thread that builds holds it as long as it runs,
// so an abandoned job outlives its engine's interest in it.
struct DeepEngine::Job {
    DeepRequest request;
    std::atomic<bool> cancel{false};
    // Set last, once status and reference hold their final values; preparation() reads status only
    // after seeing it true.
    std::atomic<bool> done{false};
    DeepProgress progress;
    Preparation status = Preparation::underWay;
    std::shared_ptr<const DeepReference> reference;
    std::mutex mutex;
    std::condition_variable finished;
};

DeepEngine::DeepEngine(int threads) : evaluator(threads) {}

DeepEngine::DeepEngine(int threads, std::shared_ptr<const DeepReference> reference)
    : job(std::make_shared<Job>()), inUse(true), evaluator(threads) {
    job->status = Preparation::ready;
    // Copied before the move below, which empties the parameter. The job must also count as done
    // here, or preparation() would report underWay for ever, since no build runs.
    job->reference = reference;
    job->done.store(true);
    evaluator.use(std::move(reference));
}

DeepEngine::~DeepEngine() { stop(); }

void DeepEngine::prepare(const Picture& picture) {
    const DeepRequest request = deepRequestOf(picture, evaluator.threadCount());
    // A job that ended in another state, such as cancelled, is built again even for the same
    // request.
    if (job && request.sameReferenceAs(job->request) &&
        (preparation() == Preparation::underWay || preparation() == Preparation::ready))
        return;
    // Cancels the old job and clears inUse, so that ready() hands the evaluator the new reference.
    stop();
    job = std::make_shared<Job>();
    job->request = request;
    // The build captures this pointer and not the engine, because the detached thread may outlive
    // the engine.
    const std::shared_ptr<Job> building = job;
    std::shared_ptr<const DeepReference> orbits =
        sharedOrbits && sharedOrbits->canShareOrbitsWith(request) ? sharedOrbits : nullptr;
    if (orbits) // the stage shown from the start: the orbits are there
        building->progress.stage.store(2, std::memory_order_relaxed);
    const auto build = [building, orbits] {
        const Preparation status =
            orbits ? DeepReference::buildSharing(building->request, *orbits, building->reference,
                                                 &building->cancel, &building->progress)
                   : DeepReference::build(building->request, building->reference, &building->cancel,
                                          &building->progress);
        {
            // Taken so that the change cannot fall between a waiter's test of done and its sleep,
            // which would lose the notification.
            std::lock_guard<std::mutex> lock(building->mutex);
            building->status = status;
            // Pairs with the acquire load in preparation(): whoever sees true also sees the status
            // and reference written before it.
            building->done.store(true, std::memory_order_release);
        }
        building->finished.notify_all();
    };
    try {
        std::thread(build).detach();
    } catch (const std::system_error&) {
        build(); // no thread to spare: the build holds the caller
    }
}

// Returns without waiting. With no job left, preparation() reports cancelled and
// awaitPreparation() returns true at once.
void DeepEngine::stop() {
    if (job)
        job->cancel.store(true, std::memory_order_relaxed);
    job.reset();
    inUse = false;
}

bool DeepEngine::ready() {
    if (preparation() != Preparation::ready)
        return false;
    // The evaluator receives the reference here, once a job and on the caller's thread, so ready()
    // must return true before evaluate() uses a new preparation.
    if (!inUse) {
        evaluator.use(job->reference);
        inUse = true;
    }
    return true;
}

Preparation DeepEngine::preparation() const {
    if (!job)
        return Preparation::cancelled;
    return job->done.load(std::memory_order_acquire) ? job->status : Preparation::underWay;
}

PreparationProgress DeepEngine::progress() const {
    if (!job)
        return PreparationProgress{};
    return PreparationProgress{job->progress.stage.load(), job->progress.orbit.iterations.load()};
}

// True means the build has ended, whatever its status; false means the time ran out. With 0
// seconds it only polls.
bool DeepEngine::awaitPreparation(double seconds) {
    if (!job)
        return true;
    std::unique_lock<std::mutex> lock(job->mutex);
    return job->finished.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return job->done.load(); });
}

void DeepEngine::evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                          int* indexes) {
    evaluator.evaluate(params, runs, runCount, indexes);
}

std::unique_ptr<Engine> DeepEngine::sibling(int threads) const {
    return std::make_unique<DeepEngine>(threads, job ? job->reference : nullptr);
}

std::string DeepEngine::description() const {
    // Capped by the iteration limit: an orbit ending at 5000 under a limit of 1000 is described as
    // 1000.
    const long long orbit = job && job->reference ? std::min(job->reference->first().orbit.last(),
                                                             job->reference->maxIterations())
                                                  : 0;
    return "deep engine, reference orbit of " + std::to_string(orbit) + " iterations";
}

// Takes effect at the next build; one under way keeps the orbits it captured.
void DeepEngine::shareOrbitsOf(std::shared_ptr<const DeepReference> orbits) {
    sharedOrbits = std::move(orbits);
}

std::shared_ptr<const DeepReference> DeepEngine::reference() const {
    return preparation() == Preparation::ready ? job->reference : nullptr;
}

// The result points into the job, so it must not be kept across stop() or a prepare() that
// replaces the job.
const DeepRequest& DeepEngine::request() const {
    static const DeepRequest none;
    return job ? job->request : none;
}
