// The replay's cores: first come, first served, and the quantum that stops a thread others wait for.
#include "bench/ReplayCores.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Threads 0 and 1 ask for the one core in turn, 0 for a stretch of
// `first` seconds, 1 for one second; returns when each stretch ended.
// Where `spins`, thread 0 starts with nothing to do and then spins.
std::map<int, double> ends(double first, bool spins, double quantum) {
    ReplayCores cores(1, 2, quantum, [&](int thread) {
        return thread == 1 ? 1.0 : spins ? 0.0 : first;
    });
    cores.ask(0);
    cores.ask(1);
    cores.dispatch();
    std::map<int, double> ended;
    bool spinning = false;
    int thread = 0;
    while (cores.next(thread)) {
        if (thread == 0 && spins && !spinning) {
            spinning = true;
            cores.spin(0, first);
            continue;
        }
        ended[thread] = cores.now();
        cores.release(thread);
        cores.dispatch();
    }
    return ended;
}

TEST(ReplayCores, AQuantumStopsAThreadOthersWaitFor) {
    const struct {
        const char* name;
        bool spins;
        double quantum;
        double first, second; // when the threads' stretches end
    } cases[] = {
        {"no quantum: the first runs to its end", false, 0.0, 5.0, 6.0},
        {"stopped after two seconds, it goes on after the other", false, 2.0, 6.0, 3.0},
        {"a quantum longer than the stretch changes nothing", false, 8.0, 5.0, 6.0},
        {"a spin stopped by its quantum ends there", true, 2.0, 2.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, double> ended = ends(5.0, c.spins, c.quantum);
        EXPECT_DOUBLE_EQ(ended.at(0), c.first);
        EXPECT_DOUBLE_EQ(ended.at(1), c.second);
    }
}

// Nobody waits when the quantum runs out: the thread keeps its core.
TEST(ReplayCores, AQuantumAloneChangesNothing) {
    ReplayCores cores(2, 2, 1.0, [](int thread) { return thread == 0 ? 5.0 : 1.0; });
    cores.ask(0);
    cores.ask(1);
    cores.dispatch();
    int thread = -1;
    ASSERT_TRUE(cores.next(thread));
    EXPECT_EQ(thread, 1);
    EXPECT_DOUBLE_EQ(cores.now(), 1.0);
    ASSERT_TRUE(cores.next(thread));
    EXPECT_EQ(thread, 0);
    EXPECT_DOUBLE_EQ(cores.now(), 5.0);
    EXPECT_FALSE(cores.next(thread));
}

} // namespace
