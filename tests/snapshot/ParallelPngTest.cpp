// The band-parallel PNG writer against libpng's: same pixels, texts, chunks and filtered rows.
#include "snapshot/ParallelPng.h"
#include "tests/snapshot/PngFile.h"
#include "tests/snapshot/PngPattern.h"
#include "tests/support/ScratchDir.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace {

using pngpattern::Rows;

struct BandCase {
    const char* what;
    int width, height, bitDepth, threads;
    size_t bandBytes;
};

// Band sizes far below the default, so that small images have many bands.
const BandCase bandCases[] = {
    {"8-bit, odd size, one thread", 97, 61, 8, 1, 1000},
    {"8-bit, odd size, four threads", 97, 61, 8, 4, 1000},
    {"8-bit, a band of one row, three threads", 97, 61, 8, 3, 1},
    {"8-bit, one band for the whole image", 97, 61, 8, 2, std::size_t{1} << 20},
    {"16-bit, one thread", 53, 37, 16, 1, 2000},
    {"16-bit, a band of one row, five threads", 53, 37, 16, 5, 1},
    {"one pixel wide: no filter looks left", 1, 17, 8, 2, 1},
    {"one row high: no filter looks up", 33, 1, 16, 2, 1},
    {"a single pixel", 1, 1, 8, 2, 1},
};

// The image stream inflated: the filter bytes and filtered rows.
std::vector<uint8_t> inflated(const std::string& path, size_t expectedSize) {
    const std::vector<uint8_t> stream = pngfile::imageStream(path);
    std::vector<uint8_t> rows(expectedSize + 1);
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    rows.resize(size);
    return rows;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteRgbPngInBands, MatchesLibpngPixelForPixelAndRowFilterForRowFilter) {
    ScratchDir dir;
    for (const BandCase& c : bandCases) {
        SCOPED_TRACE(c.what);
        const Rows rows{c.width, c.height, c.bitDepth};
        ASSERT_TRUE(pngpattern::write("libpng.png", rows, 0, 0));
        ASSERT_TRUE(pngpattern::write("bands.png", rows, c.threads, c.bandBytes));

        const pngfile::Image expected = pngfile::read("libpng.png");
        const pngfile::Image image = pngfile::read("bands.png");
        ASSERT_TRUE(image.read);
        EXPECT_EQ(image.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(image.height, static_cast<uint32_t>(c.height));
        EXPECT_EQ(image.bitDepth, c.bitDepth);
        EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(image.interlace, PNG_INTERLACE_NONE);
        EXPECT_TRUE(image.rgb == expected.rgb);
        EXPECT_TRUE(image.rgb16 == expected.rgb16);
        EXPECT_EQ(image.rgb.size() + image.rgb16.size(),
                  static_cast<size_t>(c.width * c.height * 3));

        std::vector<pngfile::Text> texts = pngfile::snapshotTexts("bands.png");
        texts.push_back({PNG_TEXT_COMPRESSION_NONE, "View", pngpattern::viewText.text});
        EXPECT_TRUE(image.texts == texts);
        EXPECT_EQ(pngfile::chunkTypes("bands.png"), pngfile::chunkTypes("libpng.png"));
        const pngfile::Check check = pngfile::pngcheck("bands.png");
        EXPECT_TRUE(check.passed) << check.output;

        // The same filter on every row as libpng's heuristic picks.
        const size_t dataSize =
            static_cast<size_t>(c.height) * (1 + static_cast<size_t>(c.width * c.bitDepth / 8 * 3));
        const std::vector<uint8_t> filtered = inflated("bands.png", dataSize);
        EXPECT_EQ(filtered.size(), dataSize);
        EXPECT_TRUE(filtered == inflated("libpng.png", dataSize));
    }
}

TEST(WriteRgbPngInBands, WritesTheSameBytesWhateverTheThreadCount) {
    ScratchDir dir;
    for (const BandCase& c : bandCases) {
        SCOPED_TRACE(c.what);
        const Rows rows{c.width, c.height, c.bitDepth};
        // The same name, as the title text carries it.
        ASSERT_TRUE(pngpattern::write("same.png", rows, 1, c.bandBytes));
        const std::vector<uint8_t> oneThread = fileBytes("same.png");
        for (int threads : {2, 7}) {
            ASSERT_TRUE(pngpattern::write("same.png", rows, threads, c.bandBytes));
            EXPECT_TRUE(fileBytes("same.png") == oneThread) << threads << " threads";
        }
    }
}

// Noise that repeats every few rows compresses only through matches that
// reach back into earlier bands: each band must start from the filtered
// rows above it, as one stream would.
TEST(WriteRgbPngInBands, BandsFindMatchesInTheRowsAboveThem) {
    ScratchDir dir;
    Rows rows{300, 96, 8};
    rows.period = 5;
    const size_t rowBytes = 300 * 3;
    ASSERT_TRUE(pngpattern::write("libpng.png", rows, 0, 0));
    const size_t oneStream = pngfile::imageStream("libpng.png").size();
    for (size_t bandRows : {size_t{1}, size_t{4}, size_t{16}}) {
        SCOPED_TRACE(bandRows);
        ASSERT_TRUE(pngpattern::write("bands.png", rows, 3, bandRows * rowBytes));
        // A repeat of the rows costs a few bytes; a band that forgot them
        // would pay for a whole period of noise again.
        EXPECT_LT(pngfile::imageStream("bands.png").size(), oneStream + 96 / bandRows * 20 + 100);
    }
}

TEST(WriteRgbPngInBands, FailsWhenTheSourceAbandonsTheImage) {
    ScratchDir dir;
    for (int threads : {1, 4})
        for (int failAt : {0, 1, 30, 60}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, row " + std::to_string(failAt));
            Rows rows{97, 61, 8};
            rows.failAt = failAt;
            EXPECT_FALSE(pngpattern::write("abandoned.png", rows, threads, 1000));
        }
}

TEST(WriteRgbPngInBands, RefusesWhatPngCannotHoldBeforeWritingAnything) {
    ScratchDir dir;
    const struct {
        int width, height, bitDepth;
    } refused[] = {{4, 4, 0}, {4, 4, 12}, {4, 4, 32}, {0, 4, 8}, {4, 0, 16}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + ", depth " +
                     std::to_string(r.bitDepth));
        EXPECT_FALSE(pngpattern::write("refused.png", Rows{r.width, r.height, r.bitDepth}, 2, 1));
        EXPECT_EQ(fileBytes("refused.png").size(), 0u);
    }
}

#ifndef _WIN32
// Noise hardly compresses, so a large image overflows the stream's buffer
// and fails in a chunk's write; a small one fails only at the final flush.
TEST(WriteRgbPngInBands, ReportsAFullDeviceThroughErrno) {
    for (int height : {2, 400}) {
        SCOPED_TRACE(height);
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        Rows rows{600, height, 8};
        const RgbRowSource source = rows.source();
        errno = 0;
        EXPECT_FALSE(writeRgbPngInBands(full, "full.png", source, nullptr, 0, PngBands{3, 5000}));
        EXPECT_EQ(errno, ENOSPC);
        std::fclose(full);
    }
}
#endif

} // namespace
