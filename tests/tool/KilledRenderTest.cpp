// A render killed outright (SIGKILL, the OOM killer, mpirun after its SIGTERM): no handler runs.
#include "tests/support/HeldFiles.h"
#include "tests/support/SpecialFiles.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A minibrot 1e14 deep: the deep engine's reference orbit, then its
// tables, then the bands, and a PNG and an index dump to write, in about a
// tenth of a second, so that fifty runs take a few seconds.
std::vector<std::string> renderInto(const OutputDir& dir) {
    return {"--center-x=-1.759817130804847813610825010561798238243999999999999999999800",
            "--center-y=-0.012593310799749865383746631843264858450340000000000000000000",
            "--zoom=1e14",
            "--iterations=4036",
            "--width=256",
            "--height=256",
            "--output=" + dir.path("out.png"),
            "--indexes=" + dir.path("out.idx")};
}

constexpr int kills = 50;

// Killed at any moment from its start to its end, a render leaves only
// whole files: none, the dump alone (put in place first), or both.
TEST(RenderToolKilled, AtAnyMomentLeavesOnlyWholeFiles) {
    OutputDir reference;
    if (!makesUnnamedFiles(reference.root()))
        GTEST_SKIP() << "this file system makes no file without a name, so every output has "
                        "one while it is written, and a kill leaves it";
    const auto start = std::chrono::steady_clock::now();
    const ToolRun whole = runTool(renderInto(reference));
    const auto duration = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(whole.exitStatus, 0) << whole.standardError;
    const std::map<std::string, std::vector<uint8_t>> finished = {
        {"out.idx", readBytes(reference.path("out.idx"))},
        {"out.png", readBytes(reference.path("out.png"))}};

    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    int killedRunning = 0;
    for (int run = 0; run < kills; ++run) {
        OutputDir dir;
        const int pid = startTool(renderInto(dir));
        ASSERT_GT(pid, 0);
        const long long after = moment(random);
        std::this_thread::sleep_for(std::chrono::microseconds(after));
        kill(pid, SIGKILL);
        int signalNumber = 0;
        killedRunning += endedBySignal(pid, signalNumber) ? 1 : 0;
        for (const std::string& name : dir.entries()) {
            ASSERT_EQ(finished.count(name), 1u)
                << name << " left by a kill after " << after << " us";
            EXPECT_TRUE(readBytes(dir.path(name)) == finished.at(name))
                << name << " is not whole after a kill at " << after << " us";
        }
        if (dir.entries() == std::vector<std::string>{"out.png"})
            ADD_FAILURE() << "the image is in place without its dump, after " << after << " us";
    }
    // Some kills must have come while it ran, or nothing was shown.
    EXPECT_GT(killedRunning, 0);
}

} // namespace
