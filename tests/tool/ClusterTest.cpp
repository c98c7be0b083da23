// fractal-render-mpi under mpirun: the same files as one process writes, byte for byte.
#include "tests/tool/DamagedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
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
    // The sanitizers' other options stay as the suite set them; a later
    // option wins over an earlier one.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.extraEnvironment = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
                                std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                    ":detect_leaks=0"};
    return options;
}

// The process of rank `rank` working in `directory`, or 0: OpenMPI tells
// each rank its number in its environment.
int rankProcess(int rank, const std::string& directory) {
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path() / "cwd", ec).string() != directory)
            continue;
        const std::string environment = contents(entry.path().string() + "/environ");
        if (environment.find(std::string(1, '\0') + wanted + '\0') != std::string::npos ||
            environment.rfind(wanted + '\0', 0) == 0)
            return std::stoi(pid);
    }
    return 0;
}

// Every file under `root`, by its path below it, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] =
                contents(entry.path().string());
    return files;
}

size_t pngsIn(const std::string& folder) {
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        count += entry.path().extension() == ".png";
    return count;
}

ToolRunOptions oneProcess(const std::string& directory) {
    ToolRunOptions options;
    options.workingDirectory = directory;
    return options;
}

// The 1e14 location's dive: 48 keyframes, the deepest ones the dearest.
std::vector<std::string> deepDive(const std::string& width, const std::string& height) {
    return {"--location=" FRACTAL_LOCATIONS_DIR "/1e14.txt",
            "--width=" + width,
            "--height=" + height,
            "--fps=2",
            "--threads=1",
            "--keyframes=keys"};
}

std::vector<std::string> with(std::vector<std::string> args, const std::string& more) {
    args.push_back(more);
    return args;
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
         "--zoom=1e14", "--iterations=4036", "--width=320", "--height=200", "--indexes=out.idx"},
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
// The colouring stage's colours travel in the bands as palette indexes do,
// and every rank resolves the same automatic density (a video's once for
// all its keyframes): posters, EXR files and keyframes as one process
// writes them.
TEST(Cluster, ThreeRanksColourTheStageAsOneProcess) {
    const std::vector<std::vector<std::string>> renders = {
        {"--location=" FRACTAL_LOCATIONS_DIR "/5e113.txt", "--colouring=relief", "--gradient=ocean",
         "--width=200", "--height=150", "--output=out.png"},
        {"--location=" FRACTAL_LOCATIONS_DIR "/1e50.txt", "--colouring=distance",
         "--stretch=linear", "--width=160", "--height=90", "--output=out.png"},
        with(with(deepDive("64", "48"), "--colouring=smooth"), "--video=dive.mp4"),
        // Samples averaged, 16 bits a channel and EXR data travel in the
        // bands too.
        {"--location=" FRACTAL_LOCATIONS_DIR "/1e14.txt", "--supersample=3", "--png-depth=16",
         "--width=120", "--height=90", "--output=out.png"},
        {"--location=" FRACTAL_LOCATIONS_DIR "/5e113.txt", "--colouring=smooth", "--supersample=2",
         "--width=100", "--height=80", "--output=out.exr"},
    };
    for (const std::vector<std::string>& render : renders) {
        SCOPED_TRACE(render[0] + " " + render[1]);
        OutputDir single, ranks;
        std::vector<std::string> args = with(render, "--threads=1");
        const ToolRun alone = runTool(args, oneProcess(single.root()));
        ASSERT_EQ(alone.exitStatus, 0) << alone.standardError;
        const ToolRun spread = runTool(args, threeRanks(ranks.root()));
        ASSERT_EQ(spread.exitStatus, 0) << spread.standardError;
        const auto expected = filesUnder(single.root());
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(filesUnder(ranks.root()) == expected);
    }
}

TEST(Cluster, FailuresEndTheRunAsOneProcessWould) {
    OutputDir dir;
    const ToolRun bad = runTool({"--width=0", "--output=out.png"}, threeRanks(dir.root()));
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_NE(bad.standardError.find("fractal-render: --width: '0' is out of range"),
              std::string::npos)
        << bad.standardError;
    const ToolRun exr =
        runTool({"--keyframes-exr", "--keyframes=" + dir.path("kf"), "--keyframes-only"},
                threeRanks(dir.root()));
    EXPECT_EQ(exr.exitStatus, 2);
    EXPECT_NE(exr.standardError.find("--keyframes-exr is for fractal-render"), std::string::npos)
        << exr.standardError;
    EXPECT_FALSE(std::filesystem::exists(dir.path("kf")));
    // A rank whose node does not see the --location file: rank 0 reads
    // another command line here, which it does not see either.
    ToolRunOptions split = threeRanks(dir.root());
    split.launcher = {FRACTAL_MPIEXEC, "--oversubscribe",  "-np", "1",   split.program,
                      "--width=64",    "--output=out.png", ":",   "-np", "2"};
    const ToolRun unread =
        runTool({"--location=" + dir.path("absent.txt"), "--output=out.png"}, split);
    EXPECT_EQ(unread.exitStatus, 2);
    EXPECT_NE(unread.standardError.find("fractal-render: rank 1: "), std::string::npos)
        << unread.standardError;
    EXPECT_NE(unread.standardError.find("absent.txt"), std::string::npos) << unread.standardError;
    EXPECT_EQ(unread.standardError.find("rank 2"), std::string::npos) << unread.standardError;
    EXPECT_TRUE(dir.entries().empty());

    const ToolRun nowhere =
        runTool({"--output=" + dir.path("missing/out.png")}, threeRanks(dir.root()));
    EXPECT_EQ(nowhere.exitStatus, 1);
    EXPECT_NE(nowhere.standardError.find("missing/out.png"), std::string::npos)
        << nowhere.standardError;
    EXPECT_TRUE(dir.entries().empty());

    // A keyframe that rank 0 cannot write once the ranks are at work: one
    // line naming the rank and why, no video, and no half-written file.
    OutputDir video;
    std::filesystem::create_directories(video.path("keys/keyframe_0005.png"));
    const ToolRun unwritable =
        runTool(with(deepDive("96", "64"), "--video=dive.mp4"), threeRanks(video.root()));
    EXPECT_NE(unwritable.exitStatus, 0);
    EXPECT_NE(unwritable.standardError.find("fractal-render: rank 0: cannot put the finished file "
                                            "in place as keys/keyframe_0005.png"),
              std::string::npos)
        << unwritable.standardError;
    EXPECT_EQ(video.entries(), std::vector<std::string>{"keys"});
    for (const auto& [name, bytes] : filesUnder(video.path("keys")))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

// A rank killed while the bands go round ends the whole run: a status
// that is not 0, a report naming the rank and how it ended, and no file.
TEST(Cluster, AKilledRankEndsTheRunWithNothingLeftBehind) {
    OutputDir dir;
    std::thread killer([&] {
        int pid = 0;
        for (int tries = 0; tries < 600 && pid == 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pid = rankProcess(2, dir.root());
        }
        // Past the reference, into the bands.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (pid != 0)
            kill(pid, SIGKILL);
    });
    const ToolRun run = runTool({"--center-x=-0."
                                 "04947002906310409375169222672735363011874571248822487931810494023"
                                 "26421947726869034279915499747594190000000000000000000",
                                 "--center-y=-0."
                                 "67478757584467536401139205313059765633477070682240348069799979479"
                                 "09941983454845111514208499540310299999999999999999880",
                                 "--zoom=1e50", "--iterations=263010", "--width=1024",
                                 "--height=1024", "--threads=1", "--output=out.png"},
                                threeRanks(dir.root()));
    killer.join();
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.standardError.find("rank 2"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("signal 9"), std::string::npos) << run.standardError;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << run.standardError;
}

// A video's keyframes go round the ranks; a first run of some of them, as
// a run cut short would leave, is taken up by the next, and the video, its
// keyframes and all are one process's, byte for byte.
TEST(Cluster, ThreeRanksMakeTheVideoOneProcessMakes) {
    OutputDir single, ranks;
    const std::vector<std::string> dive = with(deepDive("96", "64"), "--video=dive.mp4");
    const ToolRun alone = runTool(dive, oneProcess(single.root()));
    ASSERT_EQ(alone.exitStatus, 0) << alone.standardError;
    const ToolRun some =
        runTool(with(with(deepDive("96", "64"), "--keyframes-only"), "--keyframe-range=0-5"),
                threeRanks(ranks.root()));
    ASSERT_EQ(some.exitStatus, 0) << some.standardError;
    EXPECT_EQ(pngsIn(ranks.path("keys")), 6u);
    const ToolRun rest = runTool(dive, threeRanks(ranks.root()));
    ASSERT_EQ(rest.exitStatus, 0) << rest.standardError;
    EXPECT_NE(rest.standardError.find("42 keyframes rendered, 6 reused"), std::string::npos)
        << rest.standardError;
    const auto expected = filesUnder(single.root());
    EXPECT_EQ(expected.size(), 49u); // the video and its 48 keyframes
    EXPECT_TRUE(filesUnder(ranks.root()) == expected);
}

// Keyframes found damaged go round the ranks with those missing: each is
// told on one line, and written again as one process wrote it.
TEST(Cluster, ThreeRanksRenderDamagedKeyframesAgain) {
    OutputDir dir;
    const std::vector<std::string> dive = {"--center-x=-0.5", "--view-width=0.5", "--width=96",
                                           "--height=64",     "--fps=2",          "--threads=1",
                                           "--keyframes=keys"};
    const ToolRun first = runTool(with(dive, "--keyframes-only"), oneProcess(dir.root()));
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    const auto expected = filesUnder(dir.path("keys"));
    ASSERT_EQ(expected.size(), 4u);
    std::filesystem::resize_file(dir.path("keys/keyframe_0001.png"), 100);
    ASSERT_TRUE(corruptImageData(dir.path("keys/keyframe_0003.png"), 16));

    const ToolRun run = runTool(with(dive, "--frames=frames"), threeRanks(dir.root()));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("fractal-render: keys/keyframe_0001.png is damaged "
                                     "(unexpected end of file); rendering it again\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("fractal-render: keys/keyframe_0003.png is damaged ("),
              std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("2 keyframes rendered, 2 reused"), std::string::npos)
        << run.standardError;
    EXPECT_TRUE(filesUnder(dir.path("keys")) == expected);
    EXPECT_TRUE(std::filesystem::exists(dir.path("frames/frame_000006.png")));
}

// A rank killed while the keyframes go round ends the run without a
// video; the keyframes written by then are whole, and the next run takes
// them up and ends with one process's files.
TEST(Cluster, AVideoCutShortKeepsItsKeyframesForTheNextRun) {
    OutputDir single, ranks;
    const std::vector<std::string> dive = with(deepDive("480", "360"), "--video=dive.mp4");
    std::thread killer([&] {
        int pid = 0;
        for (int tries = 0; tries < 6000; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pid = pid != 0 ? pid : rankProcess(2, ranks.root());
            if (pid != 0 && pngsIn(ranks.path("keys")) >= 4)
                break;
        }
        if (pid != 0)
            kill(pid, SIGKILL);
    });
    const ToolRun cut = runTool(dive, threeRanks(ranks.root()));
    killer.join();
    EXPECT_NE(cut.exitStatus, 0) << cut.standardError;
    const size_t kept = pngsIn(ranks.path("keys"));
    EXPECT_GE(kept, 4u);
    EXPECT_LT(kept, 48u);
    EXPECT_FALSE(std::filesystem::exists(ranks.path("dive.mp4")));

    const ToolRun alone = runTool(dive, oneProcess(single.root()));
    ASSERT_EQ(alone.exitStatus, 0) << alone.standardError;
    const auto expected = filesUnder(single.root());
    for (const auto& [name, bytes] : filesUnder(ranks.root()))
        EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes) << name;
    const ToolRun again = runTool(dive, threeRanks(ranks.root()));
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_NE(again.standardError.find(std::to_string(kept) + " reused"), std::string::npos)
        << again.standardError;
    EXPECT_TRUE(filesUnder(ranks.root()) == expected);
}

} // namespace
