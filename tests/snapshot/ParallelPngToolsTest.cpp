// Files from the band-parallel PNG writer read by other decoders: ImageMagick and Python's zlib.
#include "tests/snapshot/PngFile.h"
#include "tests/snapshot/PngPattern.h"
#include "tests/support/ScratchDir.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct CommandResult {
    bool succeeded;
    std::string output;
};

// Runs a shell command and collects stdout and stderr together, since compare prints its metric on
// stderr. If no pipe can be opened, the result is a failure with empty output.
CommandResult run(const std::string& command) {
    CommandResult result{false, ""};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    size_t got;
    // Reads to the end before pclose(), so a command with much to say is not stuck on a full pipe.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    // A command ended by a signal counts as failed, and so does one the shell cannot find, which
    // exits with 127.
    result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

struct ToolCase {
    const char* what;
    int width, height, bitDepth, threads;
    size_t bandBytes;
    // In the last case the noise alone is 500 x 1200 x 3 = 1,800,000 bytes, more than 1 MiB, so
    // two chunks are needed however well the rest compresses.
    long idatChunks; // at least
};

const ToolCase toolCases[] = {
    {"8-bit, many bands, 3 threads", 301, 203, 8, 3, 4000, 1},
    {"16-bit, bands of one row, 4 threads", 77, 45, 16, 4, 1, 1},
    // More than one IDAT chunk of 1 MiB: noise in the middle third keeps
    // the stream large.
    {"8-bit, several IDAT chunks, 6 threads", 1500, 1200, 8, 6, std::size_t{1} << 20, 2},
};

TEST(ParallelPngFiles, ImageMagickReadsTheSamePixelsAsFromLibpngsFile) {
    ScratchDir dir;
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.what);
        const pngpattern::Rows rows{c.width, c.height, c.bitDepth};
        // Zero threads selects the libpng writer, which takes no band size.
        ASSERT_TRUE(pngpattern::write("libpng.png", rows, 0, 0));
        ASSERT_TRUE(pngpattern::write("bands.png", rows, c.threads, c.bandBytes));
        const CommandResult size = run("identify -format '%w %h %z' bands.png");
        // The whole output is compared, "301 203 8" in the first case, so a warning on stderr
        // fails the test too.
        EXPECT_EQ(size.output, std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                   std::to_string(c.bitDepth));
        // compare exits 1 when pixels differ; AE counts them.
        const CommandResult differ = run("compare -metric AE bands.png libpng.png null:");
        EXPECT_TRUE(differ.succeeded) << differ.output;
        EXPECT_EQ(differ.output, "0");
    }
}

TEST(ParallelPngFiles, PythonsZlibAndPngcheckAcceptTheImageDataWithItsChecksum) {
    ScratchDir dir;
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pngpattern::write("bands.png", pngpattern::Rows{c.width, c.height, c.bitDepth},
                                      c.threads, c.bandBytes));
        const CommandResult inflated =
            run(std::string("python3 ") + FRACTAL_INFLATE_SCRIPT + " bands.png");
        EXPECT_TRUE(inflated.succeeded) << inflated.output;
        const std::vector<std::string> types = pngfile::chunkTypes("bands.png");
        // Makes sure the large case really crosses a chunk border; otherwise the decoders might
        // only have seen single-chunk files.
        EXPECT_GE(std::count(types.begin(), types.end(), "IDAT"), c.idatChunks);
        const pngfile::Check check = pngfile::pngcheck("bands.png");
        EXPECT_TRUE(check.passed) << check.output;
    }
}

} // namespace
