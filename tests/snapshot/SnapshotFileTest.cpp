// Where a snapshot's bytes go for each kind of target, and what a failed request leaves behind.
#include "snapshot/PngWriter.h"
#include "snapshot/SnapshotFile.h"
#include "tests/snapshot/SnapshotFrame.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/Unprivileged.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Follows links, so it reports on the file a link leads to. The mask keeps the setuid, setgid and
// sticky bits as well as the nine permission bits. If stat fails, the expectation fails and the
// result is 0.
mode_t permissionBits(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(SnapshotFile, AFifoGetsThePngAndStaysAFifo) {
    ScratchDir dir;
    Frame frame;
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    const NodeIdentity before = identityOf(name);
    // Opening a FIFO for writing waits until it has a reader, so the reader must be set up before
    // the save.
    FifoReader reader(name);
    EXPECT_TRUE(frame.save(name));
    EXPECT_EQ(reader.bytes(), frame.encoded(name));
    EXPECT_TRUE(identityOf(name) == before);
    EXPECT_EQ(tree(), std::vector<std::string>{name});
}

// Like `fractal-render --output=- | head -c 100`: the viewer must not die of
// the broken pipe.
TEST(SnapshotFile, AFifoReaderThatLeavesEarlyMakesAFailureNotAnEnd) {
    ScratchDir dir;
    Frame frame;
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    const NodeIdentity before = identityOf(name);
    // Stops after 100 bytes. A write to a FIFO without a reader raises SIGPIPE, which by default
    // ends the process, so merely reaching the next check is part of the test.
    FifoReader reader(name, 100);
    EXPECT_FALSE(frame.save(name));
    EXPECT_EQ(reader.bytes().size(), 100u);
    EXPECT_TRUE(identityOf(name) == before);
    EXPECT_EQ(tree(), std::vector<std::string>{name});
}

// Device nodes of the test's own making, so that a fault cannot take a real
// device away from the machine.
TEST(SnapshotFile, ADeviceIsWrittenAndNeverReplaced) {
    const struct {
        const char* what;
        unsigned minor; // of the memory devices, major 1
        bool viaLink;
        bool saved;
    } cases[] = {
        {"a null device", 3, false, true},
        {"a full device", 7, false, false},
        {"a full device behind a link", 7, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Frame frame;
        // Behind a link, the node gets its own name and `name` becomes the link; otherwise the
        // node sits at `name` itself.
        const std::string device = c.viaLink ? "device" : name;
        // The skip leaves the whole test, not just this case.
        if (!makeCharacterDevice(device, 1, c.minor))
            GTEST_SKIP() << "this system lets no test make a device node";
        if (c.viaLink) {
            ASSERT_EQ(symlink(device.c_str(), name.c_str()), 0);
        }
        const NodeIdentity before = identityOf(device);
        const std::vector<std::string> entries = tree();
        EXPECT_EQ(frame.save(name), c.saved);
        EXPECT_TRUE(identityOf(device) == before);
        // A temporary file left beside the device would show up as an extra entry.
        EXPECT_EQ(tree(), entries);
    }
}

TEST(SnapshotFile, DevFullFailsAndStaysTheDevice) {
    if (geteuid() != 0 || access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "only root can replace /dev/full, so only root can show it is not";
    ASSERT_EQ(identityOf("/dev/full").kind, static_cast<mode_t>(S_IFCHR));
    const NodeIdentity before = identityOf("/dev/full");
    ScratchDir dir;
    Frame frame;
    ASSERT_EQ(symlink("/dev/full", name.c_str()), 0);
    // The device is tried by its own path and through the link, since replacing either one would
    // be a fault.
    for (const std::string& target : {std::string("/dev/full"), name}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(frame.save(target));
        EXPECT_TRUE(identityOf("/dev/full") == before);
        EXPECT_EQ(tree(), std::vector<std::string>{name});
        // identityOf reports on the link itself rather than its target, so this shows that the
        // link was not replaced by a file.
        EXPECT_EQ(identityOf(name).kind, static_cast<mode_t>(S_IFLNK));
    }
}

TEST(SnapshotFile, ALinkIsWrittenThroughAndStaysALink) {
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "to an older snapshot" : "dangling");
        ScratchDir dir;
        Frame frame;
        std::filesystem::create_directory("kept");
        if (targetExists) {
            ASSERT_TRUE(std::ofstream("kept/real.png") << "an older snapshot");
        }
        // The target is relative to the directory holding the link. `kept` exists in both cases,
        // so the dangling link can be completed by creating the file.
        ASSERT_EQ(symlink("kept/real.png", name.c_str()), 0);
        EXPECT_TRUE(frame.save(name));
        EXPECT_EQ(identityOf(name).kind, static_cast<mode_t>(S_IFLNK));
        // The bytes are those encoded for `name`, the name in the request, although they end up in
        // the link's target.
        EXPECT_EQ(readBytes("kept/real.png"), frame.encoded(name));
        EXPECT_EQ(tree(), (std::vector<std::string>{"kept", "kept/real.png", name}));
    }
}

TEST(SnapshotFile, AReplacedFileKeepsItsPermissionBits) {
    // 0600 shows a mode being widened, and 0666 shows one being narrowed: under a common umask of
    // 022 a newly created file would get 0644. The chmod below is needed because it ignores the
    // umask.
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0666}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ScratchDir dir;
        Frame frame;
        ASSERT_TRUE(std::ofstream(name) << "an older snapshot");
        ASSERT_EQ(chmod(name.c_str(), mode), 0);
        EXPECT_TRUE(frame.save(name));
        EXPECT_EQ(permissionBits(name), mode);
        EXPECT_EQ(readBytes(name), frame.encoded(name));
    }
}

// What is there stays exactly as it was, and nothing is added beside it.
TEST(SnapshotFile, WhatItMayNotReplaceIsLeftAsItWas) {
    const struct {
        const char* what;
        void (*arrange)();
    } cases[] = {
        {"a read-only file",
         [] {
             std::ofstream(name) << "keep me";
             chmod(name.c_str(), 0444);
         }},
        {"a read-only file behind a link",
         [] {
             std::ofstream("real.png") << "keep me";
             chmod("real.png", 0444);
             symlink("real.png", name.c_str());
         }},
        {"a directory", [] { std::filesystem::create_directory(name); }},
        {"a link to a directory",
         [] {
             std::filesystem::create_directory("folder");
             symlink("folder", name.c_str());
         }},
        {"a link into a missing directory", [] { symlink("missing/real.png", name.c_str()); }},
        {"a link to itself", [] { symlink(name.c_str(), name.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Frame frame;
        c.arrange();
        // Renaming over a file needs write permission on the directory only, so with the directory
        // open to all, a read-only file survives only if the save respects the file's own mode.
        chmod(".", 0777); // the request may write beside a file, not over it
        const std::vector<std::string> before = tree();
        {
            // Root passes permission checks, so the request runs without those rights. The scope
            // ends before the checks.
            UnprivilegedScope unprivileged;
            EXPECT_FALSE(frame.save(name));
        }
        EXPECT_EQ(tree(), before);
        for (const std::string& entry : before) {
            // The status is taken without following links: following the link to itself would
            // throw. A link's target inside the directory is an entry of its own and gets checked
            // there.
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(entry))) {
                EXPECT_EQ(contentOf(entry), "keep me") << entry;
            }
        }
    }
}

TEST(SnapshotFile, AFailedWriteLeavesWhatWasThere) {
    for (bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "over an older file" : "a new file");
        ScratchDir dir;
        Frame frame;
        if (olderFile) {
            ASSERT_TRUE(std::ofstream(name) << "keep me");
        }
        const std::vector<std::string> before = tree();
        {
            // The encoded frame must be larger than this, or the save would succeed. The write
            // starts and then fails partway, so a partial file has to be cleaned up.
            FileSizeLimit limit(20000);
            EXPECT_FALSE(frame.save(name));
        }
        EXPECT_EQ(tree(), before);
        if (olderFile) {
            EXPECT_EQ(contentOf(name), "keep me");
        }
    }
}

TEST(SnapshotFile, IntoAMissingDirectoryFails) {
    ScratchDir dir;
    Frame frame;
    EXPECT_FALSE(frame.save("no-such-directory/" + name));
    // The save must not create the missing directory either.
    EXPECT_TRUE(tree().empty());
}

} // namespace
