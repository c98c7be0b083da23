// Cores shared by threads that queue for them first come, first served, each holding one until it blocks or its quantum runs out.
#pragma once

#include <deque>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

// A thread asks for a core and waits behind those that asked before it.
// On a core it runs stretch after stretch of work until it gives the core
// up. With a quantum, a thread whose quantum runs out while others wait is
// stopped in the middle of its stretch and queues behind them; the stretch
// goes on where it stopped once the thread has a core again, so that only
// its end shows. A new stretch replaces the one the thread was on, which
// then never ends: a spinning thread cut short by the work it waited for.
class ReplayCores {
public:
    // `start` says how long the stretch a thread begins on a core lasts.
    // Each turn on a core lasts `quantum` seconds while others wait; 0 lets
    // a thread keep its core until it gives it up.
    ReplayCores(int cores, int threads, double quantum, std::function<double(int)> start)
        : free(cores < 1 ? 1 : cores), turn(quantum), states(static_cast<size_t>(threads)),
          begin(std::move(start)) {}

    double now() const { return time; }

    void ask(int thread) { waiting.push_back(thread); }
    // The thread, which holds a core, runs for `seconds` from now.
    void run(int thread, double seconds) {
        State& s = state(thread);
        s.end = time + seconds;
        s.spins = false;
        ++s.number;
        schedule(thread);
    }
    // The same for a thread that watches for work: should its turn end
    // while others wait, it stops watching there.
    void spin(int thread, double seconds) {
        run(thread, seconds);
        state(thread).spins = true;
    }
    // The thread gives up its core; whatever stretch it was on never ends.
    void release(int thread) {
        ++state(thread).number;
        ++free;
    }

    // Gives the free cores to the threads that asked first: each goes on
    // with the stretch it was stopped in, or begins one.
    void dispatch() {
        while (free > 0 && !waiting.empty()) {
            const int thread = waiting.front();
            waiting.pop_front();
            --free;
            State& s = state(thread);
            s.turnEnd = time + turn;
            if (s.left >= 0.0) {
                s.end = time + s.left;
                s.left = -1.0;
                ++s.number;
                schedule(thread);
            } else {
                run(thread, begin(thread));
            }
        }
    }

    // The thread whose stretch ends next, the clock moved to its end; it
    // still holds its core. False once no thread runs.
    bool next(int& thread) {
        while (!events.empty()) {
            const Event e = events.top();
            events.pop();
            State& s = state(e.thread);
            if (e.number != s.number)
                continue;
            time = e.at;
            if (time < s.end && !turnEnds(e.thread))
                continue;
            thread = e.thread;
            return true;
        }
        return false;
    }

private:
    struct State {
        double end = 0.0;     // of the stretch under way
        double turnEnd = 0.0; // of its turn on the core
        double left = -1.0;   // of a stretch stopped at its turn's end; -1: none
        long number = 0;      // of the stretch, so that replaced ones are ignored
        bool spins = false;
    };

    struct Event {
        double at;
        long order; // of scheduling, so that equal times come out in a fixed order
        int thread;
        long number;
        bool operator>(const Event& o) const {
            return at > o.at || (at == o.at && order > o.order);
        }
    };

    State& state(int thread) { return states[static_cast<size_t>(thread)]; }

    // The stretch's end, or first the end of its turn.
    void schedule(int thread) {
        const State& s = state(thread);
        const double at = turn > 0.0 && s.turnEnd < s.end ? s.turnEnd : s.end;
        events.push(Event{at, order++, thread, s.number});
    }

    // True when the stretch ends here.
    bool turnEnds(int thread) {
        State& s = state(thread);
        if (waiting.empty()) {
            s.turnEnd += turn;
            schedule(thread);
            return false;
        }
        if (s.spins) {
            s.end = time;
            return true;
        }
        s.left = s.end - time;
        ++s.number;
        ++free;
        waiting.push_back(thread);
        dispatch();
        return false;
    }

    double time = 0.0;
    long order = 0;
    int free;
    double turn;
    std::vector<State> states;
    std::function<double(int)> begin;
    std::deque<int> waiting;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> events;
};
