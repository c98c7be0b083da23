// What an output file shows while it is written, how it is put in place, and what a kill leaves.
#include "snapshot/OutputFile.h"
#include "tests/support/HeldFiles.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Staging = OutputFile::Staging;

// More than a stream's buffer holds, so that most of it reaches the file
// before commit().
const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(300000);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, but
    // index 256 gives 1792 + 1, which is 1 as a byte. A block of 256 bytes lost or written twice
    // therefore shows in a comparison.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}();

// The flush pushes the stream's last buffered bytes out, so a full disk shows up here and a
// directory listing taken next sees the file with all its bytes. The stream stays open; closing is
// left to the caller, or to commit().
bool writeBytes(OutputFile& file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) == bytes.size() &&
           std::fflush(file.stream()) == 0;
}

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// Every entry under the working directory, links not followed.
std::vector<std::string> tree() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        names.push_back(entry.path().lexically_relative(".").string());
    // Directory iteration has no fixed order, so the names are sorted before two listings are
    // compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// The names of both, sorted, each once.
std::vector<std::string> with(std::vector<std::string> names,
                              const std::vector<std::string>& more) {
    // A commit over an existing file adds no entry: {out.bin} with {out.bin} must stay one name.
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// stat() follows links, so for a link this gives the bits of the file it leads to. The mask drops
// the file type and keeps the permission, setuid, setgid and sticky bits. After a failed stat()
// the zeroed struct makes the result 0.
mode_t permissionBits(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

mode_t newFileBits() {
    // umask() can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 a new file gets 0666 & ~022 = 0644. The mask belongs to the whole process, so no other
    // thread may create files between the two calls.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The process number is part of the name, so this matches only files written by the test's own
// process, not by a forked child. In process 1234, kept/real.bin gives kept/real.bin.part-1234.
std::string partOf(const std::string& finalTarget) {
    return finalTarget + ".part-" + std::to_string(getpid());
}

// Each test runs with a file without a name and with a named temporary,
// the way of systems and file systems that have no such files.
class OutputFileStaging : public testing::TestWithParam<Staging> {
protected:
    // Asking for an unnamed file is not enough: where the file system makes none, the writer is
    // expected to fall back to a named temporary, and the expected listings must follow. The
    // answer is for the current directory, so ask once the scratch directory is in place.
    bool unnamed() const {
        return GetParam() == Staging::unnamedWherePossible && makesUnnamedFiles(".");
    }
    // What shows beside a file's final target while it is written.
    std::vector<std::string> temporaryOf(const std::string& finalTarget) const {
        // An unnamed file adds nothing to a listing. A named one stands beside the file finally
        // replaced, not beside a link that leads to it.
        if (unnamed())
            return {};
        return {partOf(finalTarget)};
    }

    // Serves the tests that need a single directory. Tests that loop over cases make another one
    // per case, so that no entry is carried over to the next.
    ScratchDir dir;
};

// One starting situation. The writer is always given out.bin; finalTarget is where the bytes must
// end up, which differs when out.bin is a link. The arrange lambdas capture nothing, as they must
// to convert to plain function pointers.
struct Target {
    const char* what;
    void (*arrange)();
    const char* finalTarget;
    mode_t bits; // 0: a new file's
};

TEST_P(OutputFileStaging, TheTargetShowsOnlyTheWholeFileAndOnlyAtCommit) {
    const Target cases[] = {
        {"a new file", [] {}, "out.bin", 0},
        {"over a file, keeping its bits",
         [] {
             std::ofstream("out.bin") << "older";
             chmod("out.bin", 0640);
         },
         "out.bin", 0640},
        {"over a file wider open than a new one",
         [] {
             // 0757 has execute bits, which 0666 under any umask cannot give, so the case fails if
             // the replacement merely gets a new file's bits.
             std::ofstream("out.bin") << "older";
             chmod("out.bin", 0757);
         },
         "out.bin", 0757},
        {"through a dangling link",
         [] {
             // The directory exists but real.bin does not, so the commit must create the file
             // behind the link and leave out.bin a link.
             fs::create_directory("kept");
             symlink("kept/real.bin", "out.bin");
         },
         "kept/real.bin", 0},
        {"through a link to a file",
         [] {
             fs::create_directory("kept");
             std::ofstream("kept/real.bin") << "older";
             chmod("kept/real.bin", 0600);
             symlink("kept/real.bin", "out.bin");
         },
         "kept/real.bin", 0600},
    };
    for (const Target& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        c.arrange();
        // Listing and old contents are taken before open(), as the baseline for the checks that
        // follow.
        const std::vector<std::string> before = tree();
        const std::string older = textOf(c.finalTarget);
        OutputFile file("out.bin", OutputFile::Existing::replace, GetParam());
        ASSERT_TRUE(file.open()) << file.error();
        ASSERT_TRUE(writeBytes(file));
        EXPECT_EQ(tree(), with(before, temporaryOf(c.finalTarget)));
        ASSERT_TRUE(file.close()) << file.error();
        // close() ends the writing but puts nothing in place: the temporary, if it has a name,
        // still shows and the target still holds its old contents.
        EXPECT_EQ(tree(), with(before, temporaryOf(c.finalTarget)));
        EXPECT_EQ(textOf(c.finalTarget), older);
        ASSERT_TRUE(file.commit()) << file.error();
        // The temporary's name must be gone by now, and the target is the only entry that may have
        // been added.
        EXPECT_EQ(tree(), with(before, {c.finalTarget}));
        EXPECT_TRUE(readBytes(c.finalTarget) == bytes);
        EXPECT_EQ(permissionBits(c.finalTarget), c.bits != 0 ? c.bits : newFileBits());
        // symlink_status() looks at out.bin itself. Replacing the link with a regular file would
        // pass the checks on contents, but not this one.
        EXPECT_EQ(fs::symlink_status("out.bin").type(), std::string(c.finalTarget) == "out.bin"
                                                            ? fs::file_type::regular
                                                            : fs::file_type::symlink);
    }
}

// As an encoder writes a video: the file is made, closed, and written by a
// child process through writtenPath().
TEST_P(OutputFileStaging, AChildProcessWritesThroughTheWrittenPath) {
    std::ofstream("out.bin") << "older";
    OutputFile file("out.bin", OutputFile::Existing::replace, GetParam());
    ASSERT_TRUE(file.open()) << file.error();
    // The stream is closed first, so that only the child writes. The path must still lead to the
    // file afterwards, even if the file has no name in the directory.
    ASSERT_TRUE(file.close()) << file.error();
    const std::string command = "printf 'from a child' > '" + file.writtenPath() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(tree(), with({"out.bin"}, temporaryOf("out.bin")));
    EXPECT_EQ(textOf("out.bin"), "older");
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(textOf("out.bin"), "from a child");
    EXPECT_EQ(tree(), std::vector<std::string>{"out.bin"});
}

// A process that died with our number, killed outright while its temporary
// had a name, left it behind: it is neither in the way nor ours to remove.
TEST_P(OutputFileStaging, AStaleTemporaryIsPassedOverAndLeftAsItIs) {
    std::ofstream("out.bin") << "older";
    // The stale file has the very name this process would choose first, so a writer with a named
    // temporary has to find another.
    std::ofstream(partOf("out.bin")) << "stale";
    OutputFile file("out.bin", OutputFile::Existing::replace, GetParam());
    ASSERT_TRUE(file.open()) << file.error();
    ASSERT_TRUE(writeBytes(file));
    // No close() comes before this commit(), so it must also work on a stream that is still open.
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(readBytes("out.bin") == bytes);
    EXPECT_EQ(textOf(partOf("out.bin")), "stale");
    EXPECT_EQ(tree(), with({"out.bin"}, {partOf("out.bin")}));
}

// One thing that may not be replaced. `opens` tells where the refusal comes: false at open(), with
// the writing skipped, true only at commit().
struct Refusal {
    const char* what;
    OutputFile::Existing existing;
    void (*before)();    // ahead of open()
    void (*meanwhile)(); // between open() and commit()
    bool opens;
    std::string message;
    // What nameTaken() must say. It cannot be read off the message: the FIFO case also ends in
    // "File exists", yet expects false.
    bool taken;
};

// Whatever is there, or comes there while the file is written, stays as it
// is, and nothing is left beside it.
TEST_P(OutputFileStaging, WhatMayNotBeReplacedIsLeftAsItIs) {
    const Refusal cases[] = {
        {"a directory made meanwhile", OutputFile::Existing::replace, [] {},
         [] { fs::create_directory("out.bin"); }, true,
         "cannot put the finished file in place as out.bin: Is a directory", false},
        {"a FIFO made meanwhile", OutputFile::Existing::replace, [] {},
         [] { mkfifo("out.bin", 0644); }, true,
         "cannot put the finished file in place as out.bin: File exists", false},
        {"a new name, taken before", OutputFile::Existing::keep,
         [] { std::ofstream("out.bin") << "another's"; }, [] {}, false,
         "cannot write out.bin: File exists", true},
        {"a new name, taken by a dangling link", OutputFile::Existing::keep,
         [] { symlink("nowhere", "out.bin"); }, [] {}, false, "cannot write out.bin: File exists",
         true},
        {"a new name, taken meanwhile", OutputFile::Existing::keep, [] {},
         [] { std::ofstream("out.bin") << "another's"; }, true,
         "cannot put the finished file in place as out.bin: File exists", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        c.before();
        {
            // The inner block destroys the file before the listing below, so a temporary that
            // outlives the object is caught.
            OutputFile file("out.bin", c.existing, GetParam());
            ASSERT_EQ(file.open(), c.opens) << file.error();
            if (c.opens) {
                ASSERT_TRUE(writeBytes(file));
                c.meanwhile();
                EXPECT_FALSE(file.commit());
            }
            EXPECT_EQ(file.error(), c.message);
            EXPECT_EQ(file.nameTaken(), c.taken);
        }
        EXPECT_EQ(tree(), std::vector<std::string>{"out.bin"});
        // Only a regular file has text to compare. Opening a FIFO to read would block for want of
        // a writer, and the dangling link leads nowhere.
        if (fs::is_regular_file(fs::symlink_status("out.bin"))) {
            EXPECT_EQ(textOf("out.bin"), "another's");
        }
    }
}

TEST_P(OutputFileStaging, AFileNeverCommittedLeavesWhatWasThere) {
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older file" : "a new file");
        ScratchDir scratch;
        if (older) {
            std::ofstream("out.bin") << "older";
        }
        const std::vector<std::string> before = tree();
        {
            // Closed but never committed, the file goes out of scope at the end of this block; its
            // destructor must remove whatever temporary there is.
            OutputFile file("out.bin", OutputFile::Existing::replace, GetParam());
            ASSERT_TRUE(file.open()) << file.error();
            ASSERT_TRUE(writeBytes(file));
            ASSERT_TRUE(file.close()) << file.error();
        }
        EXPECT_EQ(tree(), before);
        if (older) {
            EXPECT_EQ(textOf("out.bin"), "older");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputFileStaging,
                         testing::Values(Staging::unnamedWherePossible, Staging::named),
                         [](const testing::TestParamInfo<Staging>& test) {
                             // The suffix becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return std::string(test.param == Staging::named ? "Named" : "Unnamed");
                         });

// Killed outright, as SIGKILL, the OOM killer or mpirun after its SIGTERM
// end a process, with no handler to run: a writer killed at each step
// before commit() leaves the directory as it was.
TEST(OutputFileKilled, AWriterKilledBeforeCommitLeavesNothing) {
    ScratchDir scratch;
    // A named temporary would outlive SIGKILL, as no destructor runs, so the promise holds only
    // for unnamed files. The scratch directory comes first because the check is made in the
    // current directory.
    if (!makesUnnamedFiles("."))
        GTEST_SKIP() << "this file system makes no file without a name";
    const struct {
        const char* what;
        bool older;
        bool closed;
    } cases[] = {
        {"writing a new file", false, false},
        {"writing over a file", true, false},
        {"closed, over a file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.older) {
            std::ofstream("out.bin") << "older";
        }
        const std::vector<std::string> before = tree();
        // The child reports through this pipe once it has reached the step under test, so the
        // parent neither guesses with a sleep nor kills too early.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFile file("out.bin");
            // The steps stop at the first failure, and close() runs only in the case that asks for
            // it.
            const bool written = file.open() && writeBytes(file) && (!c.closed || file.close());
            const char said = written ? 'y' : 'n';
            if (write(ready[1], &said, 1) == 1)
                pause();
            // _exit() runs no destructors, so the child cannot remove the scratch directories,
            // which are the parent's to clean up.
            _exit(1);
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // 0 instead of waiting for ever.
        close(ready[1]);
        char said = 0;
        EXPECT_EQ(read(ready[0], &said, 1), 1);
        close(ready[0]);
        EXPECT_EQ(said, 'y');
        // Shows that the writer really has its file open, also after close(). Otherwise an
        // unchanged listing would prove nothing.
        EXPECT_FALSE(filesHeldUnder(child, ".").empty()) << "the writer holds no file here";
        EXPECT_EQ(tree(), before);
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped its descriptors are closed, so the last listing shows the final
        // state.
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(tree(), before);
        if (c.older) {
            EXPECT_EQ(textOf("out.bin"), "older");
        }
    }
}

} // namespace
