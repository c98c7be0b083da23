// fractal-render-mpi under mpirun: the same files as one process writes, byte for byte.
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three ranks on this machine's two cores, as CI runs them; root may run
// them only when OpenMPI is told it is meant. Under the sanitizers the
// leak check stays off for the ranks: MPI's libraries keep what they took
// at start to the end, and are built without the frame pointers that would
// let their stacks be told apart from ours. The renderer's own paths are
// leak-checked in the single run's tests.
ToolRunOptions threeRanks(const std::string& directory) {
    ToolRunOptions options;
    options.workingDirectory = directory;
    options.program = FRACTAL_RENDER_MPI_PATH;
    options.launcher = {FRACTAL_MPIEXEC, "-np", "3", "--oversubscribe"};
    options.extraEnvironment = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
                                "ASAN_OPTIONS=detect_leaks=0"};
    return options;
}

ToolRunOptions oneProcess(const std::string& directory) {
    ToolRunOptions options;
    options.workingDirectory = directory;
    return options;
}

// A plain poster, a deep location with its index dump, and a deep one in
// another colouring: each written by three ranks (one thread each, so that
// every rank's bands interleave) as one process writes it, byte for byte:
// the same name in two directories, so that even the PNG's Title agrees.
TEST(Cluster, ThreeRanksWriteTheFilesOneProcessWrites) {
    const std::vector<std::vector<std::string>> renders = {
        {"--width=640", "--height=480"},
        {"--center-x=-1.759817130804847813610825010561798238243999999999999999999800",
         "--center-y=-0.012593310799749865383746631843264858450340000000000000000000",
         "--zoom=1e14", "--iterations=4036", "--width=320", "--height=200",
         "--indexes=out.idx"},
        {"--center-x=-0.74364388703715870475219150611477", "--center-y=0.13182590420531197049",
         "--view-width=2e-25", "--mode=7", "--palette=2", "--width=257", "--height=131"},
    };
    for (const std::vector<std::string>& render : renders) {
        SCOPED_TRACE(render[0]);
        OutputDir single, ranks;
        std::vector<std::string> args = render;
        args.push_back("--output=out.png");
        args.push_back("--threads=1");
        const ToolRun alone = runTool(args, oneProcess(single.root()));
        ASSERT_EQ(alone.exitStatus, 0) << alone.standardError;
        const ToolRun spread = runTool(args, threeRanks(ranks.root()));
        ASSERT_EQ(spread.exitStatus, 0) << spread.standardError;
        EXPECT_NE(spread.standardError.find("3 ranks"), std::string::npos) << spread.standardError;
        EXPECT_EQ(ranks.entries(), single.entries());
        for (const std::string& name : single.entries())
            EXPECT_TRUE(contents(single.path(name)) == contents(ranks.path(name))) << name;
    }
}

// Bad input is refused before any work with the single run's message and
// status; an output that cannot be written fails with one line naming it,
// status 1, and nothing left behind.
TEST(Cluster, FailuresEndTheRunAsOneProcessWould) {
    OutputDir dir;
    const ToolRun bad = runTool({"--width=0", "--output=out.png"}, threeRanks(dir.root()));
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_NE(bad.standardError.find("fractal-render: --width: '0' is out of range"),
              std::string::npos)
        << bad.standardError;
    const ToolRun nowhere =
        runTool({"--output=" + dir.path("missing/out.png")}, threeRanks(dir.root()));
    EXPECT_EQ(nowhere.exitStatus, 1);
    EXPECT_NE(nowhere.standardError.find("missing/out.png"), std::string::npos)
        << nowhere.standardError;
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
