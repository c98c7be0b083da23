// The viewer's search for a minibrot: on a thread of its own, watched and abandoned from the window's.
#pragma once

#include "fractal/precise/MinibrotSearch.h"

#include <atomic>
#include <string>
#include <thread>

// One search at a time. The window's thread starts it, reads its progress
// for the panel and takes its result; a new view abandons it. Nothing of
// it is shared but the atomics and, once `done` is set, the result.
class MinibrotHunt {
public:
    enum class State { idle, searching, found, none };

    MinibrotHunt() = default;
    ~MinibrotHunt() { abandon(); }
    MinibrotHunt(const MinibrotHunt&) = delete;
    MinibrotHunt& operator=(const MinibrotHunt&) = delete;

    // Starts a search, abandoning any under way. False when no thread could
    // be started: the hunt stays idle.
    bool start(const MinibrotQuery& query);
    // Stops the search under way, if any, and forgets its result.
    void abandon();

    // Where it stands; a finished search stays found (or none) until taken.
    State state() const;
    // Whether a search that found none ran out of the query's time.
    bool timedOut() const { return state() == State::none && outcome == MinibrotOutcome::timedOut; }
    // The finished search's result; the hunt is idle again.
    FoundMinibrot take();
    // Takes a finished search that found nothing; the hunt is idle again.
    void dismiss();

    const MinibrotProgress& progress() const { return steps; }

private:
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    MinibrotOutcome outcome = MinibrotOutcome::none;
    FoundMinibrot result;
    MinibrotProgress steps;
};

// The panel's line for a search under way.
std::string huntProgressText(const MinibrotProgress& progress);
