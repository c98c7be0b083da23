// A deep view's reference orbits and tables, built before its rows, with their progress on a terminal.
#include "tool/DeepPreparation.h"

#include <chrono>
#include <future>
#include <system_error>

namespace {

// Every number but 0 and 1 gets the table's name, so no stage is without text.
const char* stageName(int stage) {
    switch (stage) {
    case 0: return "reference orbit";
    case 1: return "critical orbit";
    default: return "approximation table";
    }
}

// On a terminal the build runs on a thread of its own while this one
// redraws the line; anywhere else, or without a thread to spare, it runs
// here.
DeepStatus buildShowingProgress(const DeepRequest& request, Progress& progress,
                                std::shared_ptr<const DeepReference>& reference) {
    if (!progress.onTerminal())
        return DeepReference::build(request, reference);
    // The thread writes to this object by reference. It is declared before the future, whose
    // destructor waits for the thread, so it outlives the build even when drawing throws.
    DeepProgress shared;
    std::future<DeepStatus> result;
    try {
        result = std::async(std::launch::async, [&] {
            return DeepReference::build(request, reference, nullptr, &shared);
        });
    } catch (const std::system_error&) {
        // std::async throws this when no thread could be started, so nothing is running yet and
        // the build happens once.
        return DeepReference::build(request, reference);
    }
    // The line is drawn before the first wait, so even a build that ends at once shows it; after
    // that, every 100 ms.
    do
        progress.preparing(stageName(shared.stage.load()), shared.orbit.iterations.load(),
                           request.maxIterations);
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    // get() also rethrows here what the build threw on its thread.
    return result.get();
}

// Rounded up, so that a need is never understated: 1048576 bytes give 1, 1048577 give 2.
std::string mebibytes(std::size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); }

} // namespace

DeepRequest deepRequestFor(const RenderRequest& r) {
    DeepRequest request;
    request.view = r.view;
    request.grid = r.grid();
    request.maxIterations = iterationLimitFor(r.view, request.grid);
    return request;
}

bool prepareDeepView(const RenderRequest& r, Progress& progress,
                     std::shared_ptr<const DeepReference>& reference, std::string& error) {
    const DeepRequest request = deepRequestFor(r);
    const DeepStatus status = buildShowingProgress(request, progress, reference);
    progress.clear();
    if (status == DeepStatus::ready)
        return true;
    if (status == DeepStatus::tooLarge) {
        // The status alone does not tell a need above the fixed limit from one that this machine
        // could not meet; comparing the bytes does.
        const std::size_t needed = deepBytesNeeded(request);
        error = "the iteration limit " + std::to_string(request.maxIterations) + " needs " +
                mebibytes(needed) + " MiB for the reference orbits, " +
                (needed > DeepReference::defaultMemoryLimit
                     ? "more than the " + mebibytes(DeepReference::defaultMemoryLimit) +
                           " MiB allowed"
                     : std::string("more than the memory at hand"));
        return false;
    }
    error = std::string("cannot prepare the deep view: ") + deepStatusText(status);
    return false;
}
