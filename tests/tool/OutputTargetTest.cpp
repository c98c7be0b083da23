// What the renderer does with each kind of --output target: files, links, FIFOs, devices, stdout.
#include "tests/support/SpecialFiles.h"
#include "tests/support/HeldFiles.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int failureStatus = 1;

// Big enough to overflow a pipe's buffer, so a FIFO is written in turns.
const std::vector<std::string> view = {"--width=640", "--height=480", "--mode=3"};

std::vector<std::string> withOutput(const std::string& target,
                                    std::vector<std::string> extra = {}) {
    std::vector<std::string> args = view;
    args.push_back("--output=" + target);
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The bytes of the same view rendered into a new file of the given name: its
// Title is that name, so only a file of the same name compares byte for byte.
std::vector<uint8_t> renderedAsFile(const std::string& name) {
    OutputDir reference;
    const ToolRun run = runTool(withOutput(reference.path(name)));
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readBytes(reference.path(name));
}

void expectOneLineFailure(const ToolRun& run, const std::string& message) {
    EXPECT_EQ(run.exitStatus, failureStatus) << run.standardError;
    EXPECT_EQ(run.standardError.rfind("fractal-render: ", 0), 0u) << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
    EXPECT_NE(run.standardError.find(message), std::string::npos) << run.standardError;
}

mode_t permissionBits(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(RenderToolTarget, AFifoGetsThePngAndStaysAFifo) {
    OutputDir dir;
    const std::string fifo = dir.path("picture.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const NodeIdentity before = identityOf(fifo);
    FifoReader reader(fifo);
    const ToolRun run = runTool(withOutput(fifo));
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(reader.bytes(), renderedAsFile("picture.png"));
    EXPECT_TRUE(identityOf(fifo) == before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"picture.png"});
}

TEST(RenderToolTarget, AFifoReaderThatLeavesEarlyMakesAFailure) {
    OutputDir dir;
    const std::string fifo = dir.path("picture.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const NodeIdentity before = identityOf(fifo);
    FifoReader reader(fifo, 100); // far less than a pipe's buffer holds
    // An image larger than that buffer, so the writer is still at it.
    const ToolRun run = runTool({"--output=" + fifo, "--width=1600", "--height=1200", "--mode=3"});
    expectOneLineFailure(run, "Broken pipe");
    EXPECT_EQ(reader.bytes().size(), 100u);
    EXPECT_TRUE(identityOf(fifo) == before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"picture.png"});
}

// Device nodes of our own making stand in for the system's, so that a fault
// here cannot take a real device away from the machine.
TEST(RenderToolTarget, ADeviceIsWrittenAndNeverReplaced) {
    struct Case {
        const char* what;
        unsigned minor;     // of the memory devices, major 1
        const char* target; // relative to the test's directory
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"a null device", 3, "null", 0, "wrote "},
        {"a full device", 7, "full", failureStatus, "No space left on device"},
        {"a full device behind a link", 7, "link", failureStatus, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputDir dir;
        const std::string device = dir.path(c.minor == 3 ? "null" : "full");
        if (!makeCharacterDevice(device, 1, c.minor))
            GTEST_SKIP() << "this system lets no test make a device node";
        ASSERT_EQ(symlink(device.c_str(), dir.path("link").c_str()), 0);
        const NodeIdentity before = identityOf(device);
        const ToolRun run = runTool(withOutput(dir.path(c.target)));
        EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
        EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
        EXPECT_TRUE(identityOf(device) == before);
        EXPECT_EQ(identityOf(dir.path("link")).kind, static_cast<mode_t>(S_IFLNK));
        EXPECT_EQ(dir.entries().size(), 2u); // no temporary beside either
    }
}

// The fault a user met: run as root, the renderer replaced /dev/full with
// its PNG and said it had succeeded.
TEST(RenderToolTarget, DevFullFailsAndStaysTheDevice) {
    if (geteuid() != 0 || access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "only root can replace /dev/full, so only root can show it is not";
    ASSERT_EQ(identityOf("/dev/full").kind, static_cast<mode_t>(S_IFCHR));
    const NodeIdentity before = identityOf("/dev/full");
    OutputDir dir;
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"the image", withOutput("/dev/full")},
        {"the indexes", withOutput(dir.path("out.png"), {"--indexes=/dev/full"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = runTool(c.args);
        expectOneLineFailure(run, "/dev/full");
        EXPECT_NE(run.standardError.find("No space left on device"), std::string::npos)
            << run.standardError;
        EXPECT_TRUE(identityOf("/dev/full") == before);
        EXPECT_TRUE(dir.entries().empty());
    }
}

// Every entry under `root`, links not followed, as sorted relative paths.
std::vector<std::string> tree(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.push_back(entry.path().lexically_relative(root).string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Link {
    const char* name;
    const char* pointsTo; // "@" first: the rest made an absolute path
};

void makeLinks(const OutputDir& dir, const std::vector<Link>& links) {
    for (const Link& link : links) {
        const std::string to =
            link.pointsTo[0] == '@' ? dir.path(link.pointsTo + 1) : link.pointsTo;
        ASSERT_EQ(symlink(to.c_str(), dir.path(link.name).c_str()), 0) << link.name;
    }
}

// A link is written through: it stays a link, its final target holds the
// image, and no temporary is left beside either.
TEST(RenderToolTarget, ALinkIsWrittenThrough) {
    struct Case {
        const char* what;
        bool targetExists;
        std::vector<Link> links;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"to an existing file",
         true,
         {{"out.png", "files/real.png"}},
         {"files", "files/real.png", "out.png"}},
        {"dangling",
         false,
         {{"out.png", "files/real.png"}},
         {"files", "files/real.png", "out.png"}},
        {"through a second, absolute link",
         true,
         {{"out.png", "hop.png"}, {"hop.png", "@files/real.png"}},
         {"files", "files/real.png", "hop.png", "out.png"}},
        {"relative to the directory of the link",
         true,
         {{"out.png", "files/next.png"}, {"files/next.png", "real.png"}},
         {"files", "files/next.png", "files/real.png", "out.png"}},
    };
    const std::vector<uint8_t> expected = renderedAsFile("out.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputDir dir;
        ASSERT_EQ(mkdir(dir.path("files").c_str(), 0755), 0);
        if (c.targetExists) {
            ASSERT_TRUE(std::ofstream(dir.path("files/real.png")) << "an older picture");
        }
        makeLinks(dir, c.links);
        const ToolRun run = runTool(withOutput(dir.path("out.png")));
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        for (const Link& link : c.links)
            EXPECT_EQ(identityOf(dir.path(link.name)).kind, static_cast<mode_t>(S_IFLNK))
                << link.name;
        EXPECT_EQ(readBytes(dir.path("files/real.png")), expected);
        EXPECT_EQ(tree(dir.root()), c.tree);
    }
}

// Targets that cannot take the image: the renderer says why before it
// renders, and leaves everything as it was.
TEST(RenderToolTarget, UnusableTargetsAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::string message;
    };
    const Case cases[] = {
        {"a link to a directory",
         {{"out.png", "files"}},
         "cannot put the finished file in place as "},
        {"a link to itself", {{"out.png", "out.png"}}, "Too many levels of symbolic links"},
        {"two links to each other",
         {{"out.png", "back.png"}, {"back.png", "out.png"}},
         "Too many levels of symbolic links"},
        // The folder named is the one the link leads into.
        {"a dangling link into a missing directory",
         {{"out.png", "missing/real.png"}},
         "/missing does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputDir dir;
        ASSERT_EQ(mkdir(dir.path("files").c_str(), 0755), 0);
        makeLinks(dir, c.links);
        const std::vector<std::string> before = tree(dir.root());
        const ToolRun run = runTool(withOutput(dir.path("out.png")));
        expectOneLineFailure(run, c.message);
        EXPECT_EQ(tree(dir.root()), before);
        EXPECT_EQ(identityOf(dir.path("out.png")).kind, static_cast<mode_t>(S_IFLNK));
    }
}

TEST(RenderToolTarget, AReplacedFileKeepsItsPermissionBits) {
    struct Case {
        mode_t before, after;
    };
    const Case cases[] = {
        {0600, 0600}, {0640, 0640},  {0666, 0666}, // wider than the umask would give a new file
        {0444, 0444},                // read-only is still replaced: the directory allows it
        {0755, 0755}, {04755, 0755}, // a set-user-id bit would pass to a file root may now own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before);
        OutputDir dir;
        const std::string target = dir.path("out.png");
        ASSERT_TRUE(std::ofstream(target) << "an older picture");
        ASSERT_EQ(chmod(target.c_str(), c.before), 0);
        const ToolRun run = runTool(withOutput(target));
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(permissionBits(target), c.after);
        EXPECT_EQ(readBytes(target), renderedAsFile("out.png"));
    }
}

TEST(RenderToolTarget, StandardOutputGetsTheSameBytesAsAFileOfTheDefaultName) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    const ToolRun run = runTool(withOutput("-", {"--indexes=" + dir.path("out.idx")}), options);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::vector<uint8_t> printed(run.standardOutput.begin(), run.standardOutput.end());
    EXPECT_EQ(printed, renderedAsFile("fractal.png"));
    EXPECT_EQ(run.standardError.rfind("fractal-render: wrote standard output (640 x 480) in ", 0),
              0u)
        << run.standardError;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.idx"});
    EXPECT_EQ(readBytes(dir.path("out.idx")).size(), 640u * 480u * 2u);
}

TEST(RenderToolTarget, AFailedWriteToStandardOutputIsReported) {
    for (long limit : {1000L, 40000L}) { // in the image data; in its last bytes
        SCOPED_TRACE(limit);
        ToolRunOptions options;
        options.fileSizeLimit = limit; // the captured standard output is a file
        const ToolRun run = runTool(withOutput("-"), options);
        expectOneLineFailure(run, "cannot write standard output");
        EXPECT_NE(run.standardError.find("File too large"), std::string::npos) << run.standardError;
    }
}

// A long render leaves time for someone to put something else where the
// file was; whatever it is, the finished image must not be renamed over it.
TEST(RenderToolTarget, ATargetThatTurnsIntoAFifoMeanwhileIsLeftAlone) {
    OutputDir dir;
    const std::string target = dir.path("out.png");
    const int pid =
        startTool({"--output=" + target, "--width=3000", "--height=3000", "--threads=1"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntilHeld(pid, dir.root(), 1, 10.0)) << "the image was never opened";
    ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
    const NodeIdentity fifo = identityOf(target);
    EXPECT_EQ(exitStatusOf(pid), failureStatus);
    EXPECT_TRUE(identityOf(target) == fifo);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
}

} // namespace
