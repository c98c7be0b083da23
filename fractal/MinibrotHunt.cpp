// The viewer's search for a minibrot: on a thread of its own, watched and abandoned from the window's.
#include "fractal/MinibrotHunt.h"

#include <system_error>

// Runs findMinibrot on a worker thread that fills outcome and result and then sets done, while the
// window's thread polls state(). A joinable worker is what marks the hunt as not idle, so take(),
// dismiss() and abandon() return it to idle by joining. start() abandons first and resets flags
// and counters before the new thread exists, so the two never write them at once.
bool MinibrotHunt::start(const MinibrotQuery& query) {
    abandon();
    cancel = false;
    done = false;
    steps.stage = MinibrotProgress::period;
    steps.candidatePeriod = 0;
    steps.tries = 0;
    try {
        worker = std::thread([this, query] {
            outcome = findMinibrot(query, result, &steps, &cancel);
            done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void MinibrotHunt::abandon() {
    if (!worker.joinable())
        return;
    // The search looks at the flag between iterations: the join is short.
    cancel = true;
    worker.join();
    done = false;
}

MinibrotHunt::State MinibrotHunt::state() const {
    if (!worker.joinable())
        return State::idle;
    // Pairs with the worker's release store, which makes outcome and result readable once done is
    // seen.
    if (!done.load(std::memory_order_acquire))
        return State::searching;
    return outcome == MinibrotOutcome::found ? State::found : State::none;
}

FoundMinibrot MinibrotHunt::take() {
    // Call only on a finished search: join() throws when idle and blocks while one runs.
    worker.join();
    done = false;
    return result;
}

void MinibrotHunt::dismiss() {
    worker.join();
    done = false;
}

std::string huntProgressText(const MinibrotProgress& progress) {
    const long long period = progress.candidatePeriod.load();
    const int tries = progress.tries.load();
    std::string text = period == 0 ? "minibrot: finding a period"
                                   : "minibrot: period " + std::to_string(period) +
                                         ", Newton's method for its nucleus";
    if (tries > 0)
        text += " (" + std::to_string(tries) + " passed over)";
    return text;
}
