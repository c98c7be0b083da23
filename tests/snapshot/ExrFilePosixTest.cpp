// EXR files under exrheader, and the writer on streams that fail as POSIX systems make them fail.
#include "snapshot/ExrFile.h"
#include "tests/snapshot/ExrPattern.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Debian's openexr package; scripts/test installs it.
TEST(ExrWriter, ExrheaderAcceptsTheFileAndListsItsChannels) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(writePatternFile("listed.exr", 8, {3, 4}, allExrChannels, error)) << error;
    if (!std::filesystem::exists("/usr/bin/exrheader"))
        GTEST_SKIP() << "no /usr/bin/exrheader (Debian's openexr package)";
    std::FILE* pipe = popen("/usr/bin/exrheader listed.exr 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const char* listed[] = {
        "R, 16-bit floating-point",
        "G, 16-bit floating-point",
        "B, 16-bit floating-point",
        "N, 32-bit unsigned integer",
        "NF, 32-bit floating-point",
        "DEX, 32-bit floating-point",
        "DEY, 32-bit floating-point",
        "T, 32-bit floating-point",
        "compression (type compression): zip",
        "lineOrder (type lineOrder): increasing y",
        "ContinuousCount (type string): \"N + NF\"",
    };
    for (const char* line : listed)
        EXPECT_NE(output.find(line), std::string::npos) << line << " in:\n" << output;
}

// A limit on the file's size fails the writes in the header, among the
// rows, and in the line offsets written last; /dev/full fails them when
// stdio lets its buffer go. Each failure says why, and nothing throws.
TEST(ExrWriter, AFailingStreamGivesFalseAndTheReason) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(writePatternFile("whole.exr", 64, {40, 24}, allExrChannels, error)) << error;
    const auto whole = static_cast<rlim_t>(std::filesystem::file_size("whole.exr"));
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, whole / 2, whole - 1}) {
        SCOPED_TRACE(limit);
        FileSizeLimit fileSize(limit);
        error.clear();
        EXPECT_FALSE(writePatternFile("limited.exr", 64, {40, 24}, allExrChannels, error));
        EXPECT_EQ(error, std::strerror(EFBIG));
    }
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        error.clear();
        EXPECT_FALSE(writePattern(full, 64, {40, 24}, allExrChannels, error));
        EXPECT_EQ(error, std::strerror(ENOSPC));
        std::fclose(full);
    }
    // A pipe, which cannot seek back for the line offsets.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* piped = fdopen(ends[1], "wb");
    ASSERT_NE(piped, nullptr);
    error.clear();
    EXPECT_FALSE(writePattern(piped, 4, {4}, allExrChannels, error));
    EXPECT_EQ(error, std::strerror(ESPIPE));
    std::fclose(piped);
    close(ends[0]);
}

} // namespace
