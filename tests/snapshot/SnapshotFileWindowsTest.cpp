// What differs for snapshot files on Windows: a rename does not replace a
// file there unless asked to, and paths are Windows paths. (A read-only
// file cannot be shown refused here: Wine running as root writes it anyway.)
#include "tests/snapshot/SnapshotFrame.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string textOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The viewer counts its snapshots from 1 in every run, so the second run in
// a directory writes over the first run's files.
TEST(SnapshotFileOnWindows, ASnapshotReplacesAnOlderOneWholly) {
    for (size_t olderSize : {size_t{0}, size_t{12}, size_t{400000}}) {
        SCOPED_TRACE(olderSize);
        ScratchDir dir;
        Frame frame;
        ASSERT_TRUE(std::ofstream(name) << std::string(olderSize, 'x'));
        EXPECT_TRUE(frame.save(name));
        EXPECT_EQ(contentOf(name), textOf(frame.encoded(name)));
        EXPECT_EQ(tree(), std::vector<std::string>{name});
    }
}

TEST(SnapshotFileOnWindows, AFailedSaveLeavesTheDirectoryAsItWas) {
    const struct {
        const char* what;
        const char* target;
        void (*arrange)();
    } cases[] = {
        {"a directory", name.c_str(), [] { fs::create_directory(name); }},
        {"a missing directory", "missing\\snap_256_x_192_1.png", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Frame frame;
        c.arrange();
        const std::vector<std::string> before = tree();
        EXPECT_FALSE(frame.save(c.target));
        EXPECT_EQ(tree(), before);
    }
}

} // namespace
