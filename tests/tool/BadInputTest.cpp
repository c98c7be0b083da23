// The renderer's answer to bad input: one clear line, a failing status, and no file left behind.
#include "tests/support/HeldFiles.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

namespace {

// Runs the renderer as a process of its own with command lines it must refuse, outputs it cannot
// write and signals that arrive while it works. A table drives the refused options; the other
// tests each set up one kind of failure. Wherever a message is due, expectOneLineError checks the
// status and the text, and the test then looks at what is left in the output directory. Each run
// has a directory of its own, so a leftover can only come from that run. The signal tests start
// the tool without waiting for it, and signal it once its outputs are open.
constexpr int usageStatus = 2;
// Status 2 answers a command line that is refused as given, which includes a --location file that
// cannot be read. Status 1 answers one that is accepted but whose output cannot be written, as
// with a missing folder or a full device.
constexpr int failureStatus = 1;

// One row of the table, and also the expectation the single tests build in place: they leave args
// empty, as in {{}, failureStatus, "..."}, because expectOneLineError reads only the status and
// the message.
struct BadInput {
    std::vector<std::string> args;
    int status;
    std::string message; // part of the one line the program says
};

// The checks do not stop at the first that fails, so one run shows a wrong status and a wrong text
// together. The message may stand anywhere in the line, which lets a row give just the part that
// matters, such as "--exr-channels:".
void expectOneLineError(const ToolRun& run, const BadInput& input) {
    EXPECT_EQ(run.exitStatus, input.status) << run.standardError;
    const std::string& err = run.standardError;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(err.rfind("fractal-render: ", 0), 0u) << err;
    // The first newline must also be the last character, which rules out both a second line and an
    // unfinished one. For empty text both sides come to npos, so there it is the prefix check
    // above that fails.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    EXPECT_NE(err.find(input.message), std::string::npos) << err;
}

// The brackets keep an empty argument visible and show where each one ends: {"--zoom", ""} becomes
// "[--zoom] [] ".
std::string describe(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args)
        s += "[" + a + "] ";
    return s;
}

// Every option that takes a value, with values that must be refused.
const BadInput refusedOptions[] = {
    {{"--bogus"}, usageStatus, "unknown option '--bogus'"},
    {{"--center-x=1", "-x"}, usageStatus, "unknown option '-x'"},
    {{"--mode"}, usageStatus, "option '--mode' needs a value"},
    {{"-o"}, usageStatus, "option '-o' needs a value"},
    {{"stray"}, usageStatus, "unexpected argument 'stray'"},
    {{"--center-x", "abc"}, usageStatus, "--center-x: 'abc' is not a number"},
    {{"--center-y=0.5x"}, usageStatus, "--center-y: '0.5x' is not a number"},
    {{"--center-x="}, usageStatus, "--center-x: '' is not a number"},
    {{"--center-x=inf"}, usageStatus, "--center-x: 'inf' is not a finite number"},
    {{"--center-y=1e999"}, usageStatus, "--center-y: '1e999' is not a finite number"},
    {{"--view-width=nan"}, usageStatus, "--view-width: 'nan' is not a finite number"},
    {{"--view-width=0"}, usageStatus, "--view-width: must be greater than 0"},
    {{"--view-width", "-2"}, usageStatus, "--view-width: must be greater than 0"},
    {{"--julia=0.3"}, usageStatus, "--julia: '0.3' is not RE,IM"},
    {{"--julia=0.3,i"}, usageStatus, "--julia: 'i' is not a number"},
    {{"--julia=-inf,0"}, usageStatus, "--julia: '-inf' is not a finite number"},
    {{"--width=0"}, usageStatus, "--width: '0' is out of range 1 to 1000000"},
    {{"--height=0"}, usageStatus, "--height: '0' is out of range 1 to 1000000"},
    {{"--width=-5"}, usageStatus, "--width: '-5' is out of range"},
    {{"--width=1000001"}, usageStatus, "--width: '1000001' is out of range"},
    {{"--height=99999999999999999999"},
     usageStatus,
     "--height: '99999999999999999999' is out of range"},
    {{"--width=12.5"}, usageStatus, "--width: '12.5' is not a whole number"},
    {{"--height=1e3"}, usageStatus, "--height: '1e3' is not a whole number"},
    {{"--mode=8"}, usageStatus, "--mode: '8' is out of range 0 to 7"},
    {{"--mode=-1"}, usageStatus, "--mode: '-1' is out of range 0 to 7"},
    {{"--palette=3"}, usageStatus, "--palette: '3' is out of range 0 to 2"},
    {{"--iterations=0"}, usageStatus, "--iterations: '0' is out of range 1 to 1000000000"},
    {{"--iterations=1000000001"},
     usageStatus,
     "--iterations: '1000000001' is out of range 1 to 1000000000"},
    {{"--threads=0"}, usageStatus, "--threads: '0' is out of range"},
    {{"--zoom=0"}, usageStatus, "--zoom: must be greater than 0, not '0'"},
    {{"--zoom=-1e5"}, usageStatus, "--zoom: must be greater than 0, not '-1e5'"},
    {{"--zoom=0x10"}, usageStatus, "--zoom: '0x10' is not a number"},
    {{"--zoom=1e5x"}, usageStatus, "--zoom: '1e5x' is not a number"},
    {{"--zoom", ""}, usageStatus, "--zoom: '' is not a number"},
    {{"--view-width=1e-1000000000"},
     usageStatus,
     "--view-width: '1e-1000000000' has an exponent of more than 9 digits"},
    {{"--zoom=1e+1000000000"},
     usageStatus,
     "--zoom: '1e+1000000000' has an exponent of more than 9 digits"},
    {{"--center-x=1e5.5"}, usageStatus, "--center-x: '1e5.5' is not a number"},
    {{"--julia=0.3,-0.01,2"}, usageStatus, "--julia: '-0.01,2' is not a number"},
    // Beyond the least number the engine's MPFR holds, and beyond the
    // largest double a plain view's width can be.
    {{"--view-width=1e-999999999"}, usageStatus, "the view is too deep"},
    {{"--zoom=9e999999999"}, usageStatus, "the view is too deep"},
    {{"--zoom=1e-400"}, usageStatus, "the view is too wide"},
    {{"--zoom=1e-306", "--width=1000", "--height=1"}, usageStatus, "the view is too wide"},
    // One digit too many: refused at once, before anything reads the digits
    // (the system takes arguments of up to 128 KiB; files bring longer ones).
    {{"--center-x=" + std::string(100001, '7')},
     usageStatus,
     "--center-x: a number of 100001 characters is too long (at most 100000)"},
    {{"--view-width=0." + std::string(99999, '0')},
     usageStatus,
     "--view-width: a number of 100001 characters is too long"},
    {{"--zoom=" + std::string(100001, '9')}, usageStatus, "--zoom: a number of 100001 characters"},
    {{"--julia=0,-" + std::string(100000, '1')},
     usageStatus,
     "--julia: a number of 100001 characters"},
    {{"--location="}, usageStatus, "--location: the file name is empty"},
    {{"--location=/nonexistent/spot.txt"},
     usageStatus,
     "--location: cannot read /nonexistent/spot.txt: No such file or directory"},
    {{"--location=/"}, usageStatus, "--location: cannot read /: Is a directory"},
    {{"--location=/dev/zero"},
     usageStatus,
     "--location: /dev/zero is larger than 4 MiB, too large for a location"},
    {{"--output="}, usageStatus, "--output: the file name is empty"},
    {{"--indexes=-"}, usageStatus, "--indexes: standard output is only for the image"},
    {{"--output=-", "--indexes=-"},
     usageStatus,
     "--indexes: standard output is only for the image"},
    // Samples, depths and channels, and the kinds of file an output may be.
    {{"--supersample=0"}, usageStatus, "--supersample: '0' is out of range 1 to 16"},
    {{"--supersample=17"}, usageStatus, "--supersample: '17' is out of range 1 to 16"},
    {{"--supersample=2x"}, usageStatus, "--supersample: '2x' is not a whole number"},
    {{"--png-depth=12"}, usageStatus, "--png-depth: '12' is not 8 or 16"},
    {{"--png-depth=16", "--output=a.exr"}, usageStatus, "--png-depth is for a PNG output"},
    {{"--exr-channels=R,G,Q", "--output=a.exr"},
     usageStatus,
     "--exr-channels: unknown EXR channel 'Q'"},
    {{"--exr-channels=", "--output=a.exr"}, usageStatus, "--exr-channels:"},
    {{"--exr-channels=N", "--output=-"},
     usageStatus,
     "--exr-channels: an EXR needs a file to seek in, not standard output"},
    {{"--exr-channels=N", "--output=a.png"}, usageStatus, "--exr-channels is for an EXR output"},
    {{"--output=a.jpg"},
     usageStatus,
     "--output: 'a.jpg' is neither a .png nor an .exr file: give FILE.png, FILE.exr, or -"},
    {{"--output=picture"}, usageStatus, "--output: 'picture' is neither a .png nor an .exr"},
    {{"--output=dir.png/picture"}, usageStatus, "is neither a .png nor an .exr"},
    {{"--supersample=2", "--indexes=a.idx"},
     usageStatus,
     "--indexes goes with an 8-bit PNG of one sample a pixel"},
    {{"--output=a.exr", "--indexes=a.idx"}, usageStatus, "--indexes goes with an 8-bit PNG"},
    {{"--png-depth=16", "--frames=frames"},
     usageStatus,
     "--png-depth and --exr-channels are for a still image"},
    {{"--exr-channels=N", "--frames=frames"},
     usageStatus,
     "--png-depth and --exr-channels are for a still image"},
    {{"--keyframes-exr", "--frames=frames"}, usageStatus, "--keyframes-exr needs --keyframes=DIR"},
    // A search writes a location, of the Mandelbrot set only.
    {{"--location-out=mini.txt"}, usageStatus, "--location-out is for --find-minibrot"},
    {{"--find-minibrot", "--julia=0.3,0.1"},
     usageStatus,
     "--find-minibrot: minibrots belong to the Mandelbrot set, not to a Julia set"},
    {{"--find-minibrot", "--location-out="}, usageStatus, "--location-out: the file name is empty"},
    {{"--find-minibrot", "--output=a.png"},
     usageStatus,
     "--find-minibrot writes a location, not a picture"},
    {{"--find-minibrot", "--indexes=a.idx"},
     usageStatus,
     "--find-minibrot writes a location, not a picture"},
    {{"--find-minibrot", "--video=a.mp4"},
     usageStatus,
     "--find-minibrot writes a location, not a picture"},
};

TEST(RenderToolBadInput, RefusedOptionsLeaveNoFile) {
    for (const BadInput& input : refusedOptions) {
        // The expectations fail inside a shared helper, at the same place for every row, so the
        // trace is what tells which command line was at fault.
        SCOPED_TRACE(describe(input.args));
        // Made anew for each row; a directory shared by the loop would let one row's leftover fail
        // all the rows after it.
        OutputDir dir;
        ToolRunOptions options;
        options.workingDirectory = dir.root(); // where the default fractal.png would go
        std::vector<std::string> args = input.args;
        const ToolRun run = runTool(args, options);
        expectOneLineError(run, input);
        // Many rows name no output, or a relative one such as a.exr, so a file made in spite of
        // the refusal would turn up in this working directory.
        EXPECT_TRUE(dir.entries().empty());
    }
}

// Each option is fine by itself and only the pair is wrong, so this is a usage error. The paths
// depend on the directory made at run time, which keeps the case out of the table.
TEST(RenderToolBadInput, IndexesOntoTheImageItselfAreRefused) {
    OutputDir dir;
    const ToolRun run =
        runTool({"--output=" + dir.path("a.png"), "--indexes=" + dir.path("a.png")});
    expectOneLineError(run, {{}, usageStatus, "--indexes and --output name the same file"});
    EXPECT_TRUE(dir.entries().empty());
}

TEST(RenderToolBadInput, OutputIntoAMissingDirectory) {
    OutputDir dir;
    const std::string target = dir.path("missing/out.png");
    // A small picture, so that a run which wrongly goes ahead is over soon.
    const ToolRun run = runTool({"--output=" + target, "--width=64", "--height=64"});
    // The expected text is built from the same paths as the argument, so the message has to name
    // both the whole target and the folder that is missing.
    expectOneLineError(run, {{},
                             failureStatus,
                             "cannot write " + target + ": the folder " + dir.path("missing") +
                                 " does not exist"});
    // This also fails if the tool makes the missing folder itself, as the folder would then be an
    // entry.
    EXPECT_TRUE(dir.entries().empty());
}

// The image's own path is good and only the second output fails, so an empty directory shows that
// the image is given up along with the indexes.
TEST(RenderToolBadInput, IndexesIntoAMissingDirectoryLeaveNoImageEither) {
    OutputDir dir;
    const ToolRun run =
        runTool({"--output=" + dir.path("out.png"), "--indexes=" + dir.path("missing/out.idx"),
                 "--width=64", "--height=64"});
    expectOneLineError(run, {{}, failureStatus, "missing/out.idx"});
    EXPECT_TRUE(dir.entries().empty());
}

TEST(RenderToolBadInput, OutputOntoADirectoryIsRefusedAndLeftAlone) {
    OutputDir dir;
    // Without the directory in the way the tool could write its picture and the rest would test
    // nothing, so a failure here ends the test.
    ASSERT_EQ(mkdir(dir.path("taken.png").c_str(), 0755), 0);
    const ToolRun run = runTool({"--output=" + dir.path("taken.png"), "--width=64", "--height=64"});
    expectOneLineError(
        run,
        {{}, failureStatus, "cannot put the finished file in place as " + dir.path("taken.png")});
    // Just the one name: a partly written file left beside the directory would be a second entry.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.png"});
    struct stat info {};
    ASSERT_EQ(stat(dir.path("taken.png").c_str(), &info), 0);
    // The name alone does not prove that the directory survived, since a picture put in its place
    // would have the same name.
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A device that fills up part way: the process may write only so many bytes
// into any one file.
TEST(RenderToolBadInput, WriteFailuresPartWayLeaveNoFile) {
    // Each case makes a different output hit the limit; `message` holds the part of the error that
    // tells which one it was.
    struct Case {
        const char* what;
        bool withIndexes;
        std::string message;
    };
    // A 512 x 512 image in the smoothed mode compresses to about 30 kB,
    // and its index dump takes 512 kB.
    const Case cases[] = {
        {"the image", false, "cannot write "},
        {"the indexes", true, "out.idx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputDir dir;
        // The size and the mode belong to the byte counts given above: a change to either can move
        // the files to the other side of the limits below.
        std::vector<std::string> args = {"--output=" + dir.path("out.png"), "--width=512",
                                         "--height=512", "--mode=3"};
        if (c.withIndexes)
            args.push_back("--indexes=" + dir.path("out.idx"));
        // The limit holds for each file separately, not for their sum. With indexes it is 400000
        // bytes: the image's 30 kB pass, while the dump's 512 x 512 x 2 = 524288 bytes do not.
        // Without them, 10000 bytes stop the image itself.
        ToolRunOptions options;
        // The image alone needs more than the first limit; with indexes, the
        // image fits the second and the dump does not.
        options.fileSizeLimit = c.withIndexes ? 400000 : 10000;
        const ToolRun run = runTool(args, options);
        expectOneLineError(run, {{}, failureStatus, c.message});
        // This is the system's text for EFBIG, the error of a write past the limit. It shows that
        // the run failed for the intended reason and not, say, because a file could not be opened.
        EXPECT_NE(run.standardError.find("File too large"), std::string::npos) << run.standardError;
        // In the second case the image fits its limit, so this also checks that a good image does
        // not stay behind when its indexes fail.
        EXPECT_TRUE(dir.entries().empty());
    }
}

// A user stops a long render with Ctrl-C, a job runner sends SIGTERM, or
// the terminal goes away.
TEST(RenderToolBadInput, AnInterruptedRenderLeavesNoFile) {
    // Each signal gets a new process and a new directory, as the process is expected to die of it.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        OutputDir dir;
        // Long enough to be interrupted: a minute or more on this machine.
        const int pid =
            startTool({"--output=" + dir.path("out.png"), "--indexes=" + dir.path("out.idx"),
                       "--width=16384", "--height=16384", "--threads=1"});
        // This must stop the test: kill() takes 0 or a negative number as a group of processes or
        // more, so a failed start would send the signal to others, the test itself among them.
        ASSERT_GT(pid, 0);
        // Wait until both outputs are open, then interrupt.
        EXPECT_TRUE(waitUntilHeld(pid, dir.root(), 2, 10.0));
        // Both files may be open before the first row is worked out; the pause makes it likely
        // that the signal lands during the work itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // into the render
        kill(pid, signalNumber);
        int endedBy = 0;
        EXPECT_TRUE(endedBySignal(pid, endedBy));
        // The process has to end by the very signal it was sent, not by an ordinary exit with some
        // status, so that the shell or job runner that started it can see it was interrupted.
        EXPECT_EQ(endedBy, signalNumber);
        // Looked at only after the process has ended, since until then it may still be removing
        // its files.
        EXPECT_TRUE(dir.entries().empty());
    }
}

// Started under nohup, the render is meant to outlive the terminal.
TEST(RenderToolBadInput, AnIgnoredHangUpLetsTheRenderFinish) {
    OutputDir dir;
    ToolRunOptions options;
    // An ignored signal stays ignored in a program that is then started, which is how nohup works;
    // the tool has to leave that setting as it finds it.
    options.hangUpIgnored = true;
    const int pid = startTool(
        {"--output=" + dir.path("out.png"), "--width=3000", "--height=3000", "--threads=1"},
        options);
    ASSERT_GT(pid, 0);
    // The signal must come after the tool has set itself up and before it is done, so the test
    // waits for the open image. A failure here does not end the test, and the process is still
    // waited for below.
    EXPECT_TRUE(waitUntilHeld(pid, dir.root(), 1, 10.0)) << "the image was never opened";
    kill(pid, SIGHUP);
    EXPECT_EQ(exitStatusOf(pid), 0);
    // The finished picture stands under its own name and nothing else is left beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
}

} // namespace
