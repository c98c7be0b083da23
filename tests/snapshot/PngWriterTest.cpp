// PNG files written from known pixels and read back.
#include "snapshot/PngWriter.h"
#include "tests/snapshot/PngFile.h"
#include "tests/support/ScratchDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Pixels as GL reads them back: the bottom row first. Each pixel's colour
// tells its column and its row counted from the top.
std::vector<unsigned char> bottomUpPixels(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 3));
    for (int readRow = 0; readRow < height; ++readRow)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[static_cast<size_t>((readRow * width + x) * 3)];
            const int topRow = height - 1 - readRow;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(topRow);
            p[2] = static_cast<unsigned char>(7 * x + 13 * topRow);
        }
    return pixels;
}

TEST(WriteSnapshotPng, WritesRgbTopRowFirstWithTheThreeTextsAndNoOtherChunk) {
    ScratchDir dir;
    const std::string name = "snap_012_x_005_1.png";
    const int width = 12, height = 5;
    std::vector<unsigned char> pixels = bottomUpPixels(width, height);
    std::FILE* out = std::fopen(name.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const bool written = writeSnapshotPng(out, name.c_str(), pixels.data(), width, height);
    // Read before the close: the writer must have pushed every byte out, or
    // a failure in its last bytes would show only to the closer.
    const pngfile::Image image = pngfile::read(name);
    std::fclose(out);
    ASSERT_TRUE(written);
    ASSERT_TRUE(image.read);
    EXPECT_EQ(image.width, 12u);
    EXPECT_EQ(image.height, 5u);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(image.interlace, PNG_INTERLACE_NONE);
    ASSERT_EQ(image.rgb.size(), pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &image.rgb[static_cast<size_t>((y * width + x) * 3)];
            ASSERT_EQ(p[0], x);
            ASSERT_EQ(p[1], y) << "row " << y << " is not the image's row " << y << " from the top";
            ASSERT_EQ(p[2], 7 * x + 13 * y);
        }

    EXPECT_TRUE(image.texts == pngfile::snapshotTexts(name));

    const std::vector<std::string> expected{"IHDR", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"};
    EXPECT_EQ(pngfile::chunkTypes(name), expected);
    const pngfile::Check check = pngfile::pngcheck(name);
    EXPECT_TRUE(check.passed) << check.output;
}

// 256 x 256 pixels, so that the red channel takes every 16-bit value once,
// row after row; green runs the other way and blue in a scrambled order, so
// that swapped bytes, channels or rows all show.
constexpr int gradientSide = 256;

uint16_t gradientSample(int x, int y, int channel) {
    const uint32_t i = static_cast<uint32_t>(y * gradientSide + x);
    const uint32_t samples[] = {i, 65535u - i, (i * 40503u) & 0xffffu}; // odd: a permutation
    return static_cast<uint16_t>(samples[channel]);
}

struct GradientRows {
    std::vector<unsigned char> row;
};

const unsigned char* gradientRow(void* context, int y) {
    std::vector<unsigned char>& row = static_cast<GradientRows*>(context)->row;
    for (int x = 0; x < gradientSide; ++x)
        for (int c = 0; c < 3; ++c) {
            const uint16_t v = gradientSample(x, y, c);
            row[static_cast<size_t>((x * 3 + c) * 2)] = static_cast<unsigned char>(v >> 8);
            row[static_cast<size_t>((x * 3 + c) * 2 + 1)] = static_cast<unsigned char>(v & 0xff);
        }
    return row.data();
}

bool writeFile(const std::string& name, const RgbRowSource& source) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out)
        return false;
    const bool written = writeRgbPng(out, name.c_str(), source, nullptr, 0, nullptr);
    return std::fclose(out) == 0 && written;
}

TEST(WriteRgbPng, SixteenBitRowsKeepEverySampleExactly) {
    ScratchDir dir;
    const std::string name = "deep.png";
    GradientRows rows{std::vector<unsigned char>(gradientSide * 6)};
    const RgbRowSource source{gradientSide, gradientSide, gradientRow, &rows, 16};
    ASSERT_TRUE(writeFile(name, source));

    const pngfile::Image image = pngfile::read(name);
    ASSERT_TRUE(image.read);
    EXPECT_EQ(image.bitDepth, 16);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(image.interlace, PNG_INTERLACE_NONE);
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 256u);
    ASSERT_EQ(image.rgb16.size(), size_t{256 * 256 * 3});
    for (int y = 0; y < gradientSide; ++y)
        for (int x = 0; x < gradientSide; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(image.rgb16[static_cast<size_t>((y * gradientSide + x) * 3 + c)],
                          gradientSample(x, y, c))
                    << "pixel " << x << ", " << y << ", channel " << c;

    EXPECT_TRUE(image.texts == pngfile::snapshotTexts(name));
    const std::vector<std::string> expected{"IHDR", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"};
    EXPECT_EQ(pngfile::chunkTypes(name), expected);
    const pngfile::Check check = pngfile::pngcheck(name);
    EXPECT_TRUE(check.passed) << check.output;
}

// PNG has other depths, but not for RGB; libpng would end in an error of
// its own half way through the header.
TEST(WriteRgbPng, RefusesADepthOtherThan8Or16BeforeWritingAnything) {
    ScratchDir dir;
    GradientRows rows{std::vector<unsigned char>(gradientSide * 6)};
    for (int depth : {0, 1, 4, 12, 32}) {
        SCOPED_TRACE(depth);
        const RgbRowSource source{gradientSide, gradientSide, gradientRow, &rows, depth};
        EXPECT_FALSE(writeFile("odd.png", source));
        EXPECT_EQ(std::filesystem::file_size("odd.png"), 0u);
    }
}

// Noise compresses badly, so the image data overflows the stream's buffer
// and the write fails inside libpng; a small image fails only at the final
// flush.
std::vector<unsigned char> noise(size_t bytes) {
    std::vector<unsigned char> pixels(bytes);
    uint32_t state = 12345;
    for (unsigned char& b : pixels) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return pixels;
}

struct FailureCase {
    const char* what;
    int width, height;
};

const FailureCase failureCases[] = {
    {"failing at the final flush", 4, 4},
    {"failing in the middle", 400, 300},
};

// A stream whose every write fails. Opening /dev/full for writing does not
// replace it; Windows has no such device, and a stream open only for
// reading refuses every write the same way.
std::FILE* failingStream() {
#ifdef _WIN32
    std::fclose(std::fopen("refuses-writes", "wb"));
    return std::fopen("refuses-writes", "rb");
#else
    return std::fopen("/dev/full", "wb");
#endif
}

TEST(WriteSnapshotPng, ReportsEveryFailure) {
    ScratchDir dir;
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> pixels = noise(static_cast<size_t>(c.width * c.height * 3));
        std::FILE* failing = failingStream();
        ASSERT_NE(failing, nullptr);
        EXPECT_FALSE(writeSnapshotPng(failing, "snap.png", pixels.data(), c.width, c.height));
        std::fclose(failing);
    }
}

} // namespace
