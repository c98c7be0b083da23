// Writes fuzz_png's seeds into the folder given: small PNG files of each kind the reader takes.
//
//   fuzz_png_seeds fuzz/corpus/png
#include "snapshot/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A kind of PNG file, and what libpng is told to write it.
struct Seed {
    const char* name;
    int width, height, bitDepth, colourType, interlace;
    bool textsAfterImage; // an iTXt after the image data, where the reader sees it late
};

// Keyframes are what the writer makes; these are what other programs make.
const Seed seeds[] = {
    {"palette-2bit.png", 6, 4, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, false},
    {"grey-1bit.png", 9, 2, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, false},
    {"grey-alpha-16bit-adam7.png", 5, 5, 16, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_ADAM7, false},
    {"rgba-adam7-texts-after.png", 7, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7, true},
};

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

// Rows of bytes that differ from their neighbours: any byte holds valid
// samples at any depth, and 2-bit indexes only reach the palette's four.
std::vector<std::vector<png_byte>> patternRows(const Seed& seed) {
    const size_t bits =
        size_t(seed.width) * size_t(channelsOf(seed.colourType)) * size_t(seed.bitDepth);
    std::vector<std::vector<png_byte>> rows(size_t(seed.height),
                                            std::vector<png_byte>((bits + 7) / 8));
    unsigned value = 17;
    for (auto& row : rows)
        for (png_byte& b : row)
            b = static_cast<png_byte>(value = value * 73 + 41);
    return rows;
}

void setPalette(png_structp png, png_infop info) {
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_byte alpha[2] = {0, 128};
    png_set_PLTE(png, info, palette, 4);
    png_set_tRNS(png, info, alpha, 2, nullptr);
}

png_text textEntry(const char* key, const char* text, int compression) {
    png_text t{};
    t.compression = compression;
    t.key = const_cast<char*>(key);
    t.text = const_cast<char*>(text);
    return t;
}

// Holds the setjmp, so nothing with a destructor lives in its frame.
bool encode(std::FILE* out, const Seed& seed, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_infop after = info ? png_create_info_struct(png) : nullptr;
    if (!after || setjmp(png_jmpbuf(png))) {
        png_destroy_info_struct(png, &after);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(seed.width), png_uint_32(seed.height), seed.bitDepth,
                 seed.colourType, seed.interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (seed.colourType == PNG_COLOR_TYPE_PALETTE)
        setPalette(png, info);
    png_text before[] = {textEntry("Title", seed.name, PNG_TEXT_COMPRESSION_NONE),
                         textEntry("Comment", "a seed", PNG_TEXT_COMPRESSION_zTXt)};
    png_set_text(png, info, before, 2);
    png_text late = textEntry("View", "--width=7 --height=3", PNG_ITXT_COMPRESSION_NONE);
    if (seed.textsAfterImage)
        png_set_text(png, after, &late, 1);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, after);
    png_destroy_info_struct(png, &after);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeSeed(const std::string& folder, const Seed& seed) {
    std::vector<std::vector<png_byte>> rows = patternRows(seed);
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back(row.data());
    std::FILE* out = std::fopen((folder + "/" + seed.name).c_str(), "wb");
    if (!out)
        return false;
    const bool written = encode(out, seed, rowPointers);
    return std::fclose(out) == 0 && written;
}

// A keyframe as the renderer writes it, at 8 and at 16 bits.
struct Keyframe {
    std::vector<unsigned char> row;
};

const unsigned char* keyframeRow(void* context, int) {
    return static_cast<Keyframe*>(context)->row.data();
}

bool writeKeyframe(const std::string& folder, const char* name, int bitDepth) {
    Keyframe keyframe;
    const int width = 4, height = 3;
    for (int i = 0; i < width * 3 * bitDepth / 8; ++i)
        keyframe.row.push_back(static_cast<unsigned char>(40 * i));
    const RgbRowSource source{width, height, keyframeRow, &keyframe, bitDepth};
    const PngTextEntry view{"View", "--center-x=-0.5 --view-width=0.5 --width=4 --height=3"};
    std::FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out)
        return false;
    const bool written = writeRgbPng(out, name, source, &view, 1, nullptr);
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool written = writeKeyframe(folder, "keyframe-8bit.png", 8) &&
                   writeKeyframe(folder, "keyframe-16bit.png", 16);
    for (const Seed& seed : seeds)
        written = written && writeSeed(folder, seed);
    if (!written) {
        std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
