// The approximation table built on several threads: the very runs one thread builds, at every level.
#include "fractal/deep/BlaTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

bool sameRuns(const BlaTable& a, const BlaTable& b) {
    if (a.levels() != b.levels() || a.start() != b.start())
        return false;
    const BlaArrays x = a.arrays(), y = b.arrays();
    for (int k = 0; k < x.levels; ++k) {
        const std::size_t n = static_cast<std::size_t>(x.count[k]);
        if (x.count[k] != y.count[k] ||
            std::memcmp(x.runs[k], y.runs[k], n * sizeof(BlaRun)) != 0 ||
            std::memcmp(x.radius2[k], y.radius2[k], n * sizeof(double)) != 0)
            return false;
    }
    return true;
}

struct TableCase {
    const char* name;
    OrbitSeed seed;
    long long maxIterations;
    bool mandelbrot;
    long long start;
};

// Orbits long enough for several threads' shares, one that stays inside
// and one that escapes, for both sets.
TEST(BlaTable, SeveralThreadsBuildTheRunsOneThreadBuilds) {
    const TableCase cases[] = {
        {"Mandelbrot, inside", {"0", "0", "-0.1", "0.1"}, 200000, true, 1},
        // Through the cusp's gate, slowly: about half a million steps.
        {"Mandelbrot, escaping late", {"0", "0", "0.25000000004", "0"}, 2000000, true, 1},
        {"Julia, from a point off the critical one",
         {"0.3", "-0.45", "-0.1", "0.1"},
         200000,
         false,
         0},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceOrbit orbit;
        ASSERT_TRUE(computeReferenceOrbit(c.seed, 200, c.maxIterations, 4, orbit));
        ASSERT_GT(orbit.last(), 150000);
        const FloatExp cMax(1.0, -60);
        BlaTable one;
        ASSERT_TRUE(one.build(orbit, c.mandelbrot, cMax, 4, c.start, nullptr, 1));
        ASSERT_GT(one.levels(), 10);
        for (int threads : {2, 3, 8}) {
            BlaTable many;
            ASSERT_TRUE(many.build(orbit, c.mandelbrot, cMax, 4, c.start, nullptr, threads));
            EXPECT_TRUE(sameRuns(one, many)) << threads << " threads";
        }
    }
}

TEST(BlaTable, ACancelledBuildOnSeveralThreadsSaysSo) {
    ReferenceOrbit orbit;
    ASSERT_TRUE(computeReferenceOrbit({"0", "0", "-0.1", "0.1"}, 200, 200000, 4, orbit));
    std::atomic<bool> cancel{true};
    BlaTable table;
    EXPECT_FALSE(table.build(orbit, true, FloatExp(1.0, -60), 4, 1, &cancel, 4));
}

} // namespace
