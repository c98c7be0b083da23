// PNG files read back as 8-bit RGB with their texts, and the files that are refused.
#include "snapshot/PngReader.h"
#include "snapshot/PngWriter.h"
#include "tests/support/ScratchDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A limit of 1048576 pixels for the reads that are not about the limit. The largest image read
// with it has 16 x 16 = 256 pixels.
const std::uint64_t plenty = std::uint64_t{1} << 20;

// Every byte differs from its neighbours, so a row or a channel out of place shows.
struct Pattern {
    // In pixels, not bytes: patternRow multiplies it by 3 to find a row, so it must be the width
    // that `rgb` was laid out for.
    int width;
    Bytes rgb;
};

// Byte i is 7 * i + 3 modulo 256: 3, 10, 17 and so on, wrapping from 255 at i = 36 to 6 at i = 37.
// As 7 is odd, a value comes back only after 256 bytes.
Bytes patternPixels(int width, int height) {
    Bytes rgb(static_cast<size_t>(width * height * 3));
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(7 * i + 3);
    return rgb;
}

// Handed to the writer as its row callback, with the Pattern as `context`. Row 0 is the top; at
// width 7, row 2 starts at byte 2 * 7 * 3 = 42. The pointer goes into the Pattern itself, which
// must therefore outlive the write.
const unsigned char* patternRow(void* context, int row) {
    const auto* pattern = static_cast<const Pattern*>(context);
    return &pattern->rgb[static_cast<size_t>(row * pattern->width * 3)];
}

// Rows of noise up to `rows`, then null, which abandons the file: a header
// can promise far more than the file holds.
struct NoiseRows {
    // The same bytes serve every row that is given out, so this needs only one row of width * 3
    // bytes.
    Bytes row;
    int rows;
};

// A linear congruential generator with a fixed seed, so every run gets the same bytes. The
// unsigned arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such a
// generator repeat after short periods.
Bytes noise(size_t bytes) {
    Bytes b(bytes);
    uint32_t state = 12345;
    for (unsigned char& byte : b) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return b;
}

const unsigned char* noiseRow(void* context, int row) {
    const auto* noiseRows = static_cast<const NoiseRows*>(context);
    // With `rows` = 1, row 0 gets the noise and row 1 gets null, which makes the writer fail with
    // the header already in the file.
    return row < noiseRows->rows ? noiseRows->row.data() : nullptr;
}

bool writeFile(const std::string& name, const RgbRowSource& image,
               const std::vector<PngTextEntry>& extras) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out)
        return false;
    const bool written = writeRgbPng(out, name.c_str(), image, extras.data(),
                                     static_cast<int>(extras.size()), nullptr);
    // fclose stands first so that the stream is closed even when the writing failed, and so that a
    // failed last flush counts as a failure too. An abandoned file stays on disk, which the test
    // of the huge image relies on.
    return std::fclose(out) == 0 && written;
}

Bytes fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // The stream buffer iterators take every byte as it is, white space included. A file that
    // cannot be opened gives an empty vector.
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

void save(const std::string& name, const Bytes& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // save returns. Empty `bytes` still create the file, with length 0.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The order matters: the first three are the texts the writer adds by itself, with the file's name
// as Title, and extrasOf passes on the rest. View comes twice to show that both are kept and that
// a search finds the earlier one.
PngTexts keyframeTexts(const std::string& title) {
    return {{"Title", title},
            {"Author", "Quorvane"},
            {"Description", "Fractal Snapshot"},
            {"View", "real=-0.743643887037151 imag=0.131825904205330 width=1e-9"},
            {"Frame", "17"},
            {"View", "a second View, never the one asked for"}};
}

// The callers keep `texts` in a local variable, so the strings behind these c_str() pointers
// outlive the write.
std::vector<PngTextEntry> extrasOf(const PngTexts& texts) {
    std::vector<PngTextEntry> extras;
    // Starts at 3 to pass over Title, Author and Description, which would otherwise be in the file
    // twice.
    for (size_t i = 3; i < texts.size(); ++i)
        extras.push_back({texts[i].first.c_str(), texts[i].second.c_str()});
    return extras;
}

TEST(ReadPng, GivesBackThePixelsAndTextsWriteRgbPngWrote) {
    ScratchDir dir;
    const std::string name = "keyframe.png";
    const int width = 7, height = 5;
    Pattern pattern{width, patternPixels(width, height)};
    const PngTexts texts = keyframeTexts(name);
    ASSERT_TRUE(writeFile(name, {width, height, patternRow, &pattern}, extrasOf(texts)));

    Image image;
    PngTexts imageTexts;
    std::string error;
    ASSERT_TRUE(readPng(name, image, imageTexts, error, plenty)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.format, PixelFormat::rgb8);
    EXPECT_EQ(image.bytes, pattern.rgb);
    // Compares the whole list, so order and the repeated View count as well as the contents.
    EXPECT_EQ(imageTexts, texts);
    ASSERT_NE(findPngText(imageTexts, "View"), nullptr);
    EXPECT_EQ(*findPngText(imageTexts, "View"), texts[3].second) << "the first View is the one";
    EXPECT_EQ(findPngText(imageTexts, "Location"), nullptr);

    PngTexts textsOnly;
    ASSERT_TRUE(readPngTexts(name, textsOnly, error)) << error;
    EXPECT_EQ(textsOnly, texts);
}

// An image as a PNG file stores it: samples packed as the colour type and
// bit depth say, rows top first.
struct StoredImage {
    const char* what;
    int width, height, colourType, bitDepth, interlace;
    // Each row starts on a new byte, and its unused low bits are padding: three 2-bit pixels take
    // one byte.
    Bytes samples;
    std::vector<png_color> palette;
    // One alpha value per palette entry, from entry 0 on. It may be shorter than the palette; the
    // entries past its end are opaque.
    Bytes paletteAlpha;
    Bytes rgb; // what reading must give
};

// libpng returns here by longjmp on any error, so this frame holds nothing
// with a destructor.
bool writeStored(std::FILE* out, const StoredImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, as `info` is also null when `png` is; png_destroy_write_struct accepts
    // a pointer to null.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must come before the calls below, which jump back here on an error. `png` and `info` do not
    // change after this point, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitDepth, image.colourType,
                 image.interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!image.palette.empty())
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(),
                     static_cast<int>(image.paletteAlpha.size()), nullptr);
    // Writes everything that precedes the image data, so the palette and its alpha must be set by
    // now.
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Gives 7 for Adam7 and 1 without interlacing. Each pass must be offered every full row;
    // libpng picks out the pixels that belong to the pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int row = 0; row < image.height; ++row)
            png_write_row(png, &image.samples[static_cast<size_t>(row) * rowBytes]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The expected bytes can be worked out by hand. For the 2-bit palette, 0b10000100 splits into 10,
// 00, 01 and padding: entries 2, 0, 1, hence 7 8 9, 1 2 3, 4 5 6. The 16-bit samples tell cutting
// from rounding: 0x12ff must give 0x12, where scaling to 8 bits would give 0x13.
const StoredImage storedImages[] = {
    {"grey, 8 bits",
     2,
     1,
     PNG_COLOR_TYPE_GRAY,
     8,
     PNG_INTERLACE_NONE,
     {0x00, 0xc8},
     {},
     {},
     {0x00, 0x00, 0x00, 0xc8, 0xc8, 0xc8}},
    {"grey, 1 bit",
     3,
     1,
     PNG_COLOR_TYPE_GRAY,
     1,
     PNG_INTERLACE_NONE,
     {0b10100000},
     {},
     {},
     {255, 255, 255, 0, 0, 0, 255, 255, 255}},
    {"grey with alpha, 16 bits: the high byte, the alpha dropped",
     1,
     1,
     PNG_COLOR_TYPE_GRAY_ALPHA,
     16,
     PNG_INTERLACE_NONE,
     {0x12, 0xff, 0x00, 0x00},
     {},
     {},
     {0x12, 0x12, 0x12}},
    {"RGB, 16 bits: the high bytes",
     1,
     1,
     PNG_COLOR_TYPE_RGB,
     16,
     PNG_INTERLACE_NONE,
     {0x12, 0xff, 0x56, 0x80, 0x9a, 0x01},
     {},
     {},
     {0x12, 0x56, 0x9a}},
    {"RGBA: alpha dropped, not composited",
     2,
     1,
     PNG_COLOR_TYPE_RGB_ALPHA,
     8,
     PNG_INTERLACE_NONE,
     {10, 20, 30, 0, 40, 50, 60, 128},
     {},
     {},
     {10, 20, 30, 40, 50, 60}},
    {"palette with a transparent entry",
     2,
     1,
     PNG_COLOR_TYPE_PALETTE,
     8,
     PNG_INTERLACE_NONE,
     {1, 0},
     {{1, 2, 3}, {4, 5, 6}},
     {0},
     {4, 5, 6, 1, 2, 3}},
    {"palette, 2 bits",
     3,
     1,
     PNG_COLOR_TYPE_PALETTE,
     2,
     PNG_INTERLACE_NONE,
     {0b10000100},
     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
     {},
     {7, 8, 9, 1, 2, 3, 4, 5, 6}},
    // Its pixels fall in passes 1, 5, 6 and 7.
    {"RGB, interlaced",
     3,
     2,
     PNG_COLOR_TYPE_RGB,
     8,
     PNG_INTERLACE_ADAM7,
     patternPixels(3, 2),
     {},
     {},
     patternPixels(3, 2)},
};

TEST(ReadPng, GivesAnyColourTypeAndDepthAs8BitRgb) {
    ScratchDir dir;
    for (const StoredImage& stored : storedImages) {
        SCOPED_TRACE(stored.what);
        std::FILE* out = std::fopen("stored.png", "wb");
        ASSERT_NE(out, nullptr);
        const bool written = writeStored(out, stored);
        // Closed before `written` is judged, so a failed write does not leave the stream open.
        // Each round opens the same name with "wb", which empties it first.
        ASSERT_EQ(std::fclose(out), 0);
        ASSERT_TRUE(written);

        Image image;
        PngTexts texts;
        std::string error;
        ASSERT_TRUE(readPng("stored.png", image, texts, error, plenty)) << error;
        EXPECT_EQ(image.width, stored.width);
        EXPECT_EQ(image.height, stored.height);
        EXPECT_EQ(image.bytes, stored.rgb);
    }
}

// What a call said on standard error, which must be nothing.
template <typename Call> std::string stderrOf(Call call) {
    // Catches what libpng's default handlers would print. GoogleTest reports failed expectations
    // on standard output, so those do not mix in.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

TEST(ReadPng, RefusesAnImageAboveMaxPixelsFromItsHeader) {
    ScratchDir dir;
    // Decoding would end at the missing rows, or allocate 30 GB first.
    const int side = 100000;
    NoiseRows oneRow{noise(size_t{side} * 3), 1};
    const PngTexts texts = keyframeTexts("huge.png");
    // Fails as intended at row 1, leaving a file whose header promises 100000 x 100000 pixels and
    // whose texts are whole. That product, 10000000000, does not fit in 32 bits, so a limit check
    // done in 32 bits could go wrong here.
    EXPECT_FALSE(writeFile("huge.png", {side, side, noiseRow, &oneRow}, extrasOf(texts)));

    Image image;
    PngTexts imageTexts;
    std::string error;
    const std::string said =
        stderrOf([&] { EXPECT_FALSE(readPng("huge.png", image, imageTexts, error, 1000000)); });
    EXPECT_EQ(error, "huge.png: 100000 x 100000 pixels, more than the 1000000 allowed");
    EXPECT_EQ(said, "");
    EXPECT_TRUE(image.bytes.empty());
    EXPECT_TRUE(imageTexts.empty());

    PngTexts textsOnly;
    // Reading the texts alone takes no pixel limit, so the same file that was refused above still
    // gives them.
    ASSERT_TRUE(readPngTexts("huge.png", textsOnly, error)) << error;
    EXPECT_EQ(textsOnly, texts);
}

TEST(ReadPng, TakesAnImageOfExactlyMaxPixels) {
    ScratchDir dir;
    Pattern pattern{4, patternPixels(4, 3)};
    ASSERT_TRUE(writeFile("small.png", {4, 3, patternRow, &pattern}, {}));
    Image image;
    PngTexts texts;
    std::string error;
    // 4 x 3 = 12 pixels: the limit itself is allowed, and one less is refused.
    EXPECT_TRUE(readPng("small.png", image, texts, error, 12)) << error;
    EXPECT_FALSE(readPng("small.png", image, texts, error, 11));
    EXPECT_EQ(error, "small.png: 4 x 3 pixels, more than the 11 allowed");
}

// Gives the place of the first match of the four letters, which follow the chunk's 4-byte length,
// or bytes.size() if there is none.
size_t offsetOf(const Bytes& bytes, const char* chunkType) {
    const auto at = std::search(bytes.begin(), bytes.end(), chunkType, chunkType + 4);
    return static_cast<size_t>(at - bytes.begin());
}

// `count` must not exceed bytes.size().
Bytes firstBytes(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

struct FailureCase {
    const char* what;
    std::string name;
    // Puts the damaged file at `name`, mostly from the bytes of a good one. A plain function
    // pointer, so the lambdas in the table cannot capture anything.
    void (*make)(const std::string& name, const Bytes& good);
    std::string reason;
    bool textsReadable; // the damage lies in or after the image data
};

TEST(ReadPng, FailsWithOneLineNamingTheFileAndSilence) {
    ScratchDir dir;
    Pattern pattern{16, noise(16 * 16 * 3)};
    const PngTexts texts = keyframeTexts("good.png");
    ASSERT_TRUE(writeFile("good.png", {16, 16, patternRow, &pattern}, extrasOf(texts)));
    const Bytes good = fileBytes("good.png");
    // Makes sure that the cut 54 bytes after the start of "IDAT" falls inside the image data. It
    // also fails if no IDAT was found, as offsetOf then gives the size itself.
    ASSERT_LT(offsetOf(good, "IDAT") + 100, good.size()) << "noise does not compress";

    const FailureCase cases[] = {
        {"a missing file", "missing.png", [](const std::string&, const Bytes&) {},
         std::strerror(ENOENT), false},
        {"a directory", "frames.png",
         [](const std::string& name, const Bytes&) { std::filesystem::create_directory(name); },
         std::strerror(EISDIR), false},
        {"a text file", "view.txt",
         [](const std::string& name, const Bytes&) {
             const std::string text = "real=-0.5 imag=0 width=3\n";
             save(name, Bytes(text.begin(), text.end()));
         },
         "not a PNG file", false},
        {"an empty file", "empty.png",
         [](const std::string& name, const Bytes&) { save(name, {}); }, "not a PNG file", false},
        {"a file cut in its header", "cut-header.png",
         [](const std::string& name, const Bytes& bytes) { save(name, firstBytes(bytes, 20)); },
         "unexpected end of file", false},
        {"a header with a wrong checksum", "bad-crc.png",
         [](const std::string& name, const Bytes& bytes) {
             Bytes damaged = bytes;
             // One flipped bit in the checksum leaves the header's own fields intact, so nothing
             // but the checksum can give the file away.
             damaged[8 + 8 + 13] ^= 1; // IHDR's CRC, after the signature and 13 bytes of header
             save(name, damaged);
         },
         "IHDR: CRC error", false},
        {"a file cut in its image data", "cut-pixels.png",
         [](const std::string& name, const Bytes& bytes) {
             // Keeps the 4 letters of the type and 50 bytes of data. The texts stand before the
             // image data, so they can still be read.
             save(name, firstBytes(bytes, offsetOf(bytes, "IDAT") + 4 + 50));
         },
         "unexpected end of file", true},
        {"a text whose length would take gigabytes", "huge-text.png",
         [](const std::string& name, const Bytes& bytes) {
             Bytes damaged = bytes;
             const size_t length = offsetOf(damaged, "tEXt") - 4;
             // Big-endian, as PNG stores lengths: 0x7f000000 = 2130706432. This is below PNG's own
             // maximum of 2147483647, so it is the reader's limit that must refuse it.
             const unsigned char twoGigabytes[] = {0x7f, 0x00, 0x00, 0x00};
             std::copy(twoGigabytes, twoGigabytes + 4, damaged.begin() + std::ptrdiff_t(length));
             save(name, damaged);
         },
         "a chunk of 2130706432 bytes, more than the 8000000 allowed", false},
        {"a file without its end chunk", "no-end.png",
         [](const std::string& name, const Bytes& bytes) {
             // IEND takes 12 bytes: length, type and checksum of 4 each, and no data. The image
             // data stays whole, yet readPng must still refuse the file.
             save(name, firstBytes(bytes, bytes.size() - 12));
         },
         "unexpected end of file", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.name, good);
        const std::string expected = c.name + ": " + c.reason;

        Image image;
        // A mark that no file here could leave, as the good image is 16 wide. The texts get a mark
        // of their own below, so clearing or partly filling either one shows.
        image.width = 3;
        const PngTexts before{{"before", "the read"}};
        PngTexts imageTexts = before;
        std::string error;
        std::string said =
            stderrOf([&] { EXPECT_FALSE(readPng(c.name, image, imageTexts, error, plenty)); });
        EXPECT_EQ(error, expected);
        EXPECT_EQ(said, "");
        EXPECT_EQ(image.width, 3) << "the image is left as it was";
        EXPECT_EQ(imageTexts, before) << "the texts are left as they were";

        PngTexts textsOnly;
        // Otherwise the message from readPng, which is the same one, could pass for the message of
        // readPngTexts.
        error.clear();
        bool read = false;
        said = stderrOf([&] { read = readPngTexts(c.name, textsOnly, error); });
        EXPECT_EQ(said, "");
        if (c.textsReadable) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(textsOnly, texts);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, expected);
        }
    }
}

TEST(ReadPng, KeepsTheErrorOnOneLineWhateverTheFileIsCalled) {
    ScratchDir dir;
    Image image;
    PngTexts texts;
    std::string error;
    EXPECT_FALSE(readPng("no\nsuch\r.png", image, texts, error, plenty));
    // The newline and the carriage return each become one question mark, so the message stays a
    // single line.
    EXPECT_EQ(error, std::string("no?such?.png: ") + std::strerror(ENOENT));
}

} // namespace
