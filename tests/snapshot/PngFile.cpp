// A written PNG file read back for tests: libpng for the image and its texts,
// a walk over the raw bytes for the chunk list, and pngcheck's verdict.
#include "tests/snapshot/PngFile.h"

#include <png.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace pngfile {

namespace {

void read8(png_structp png, png_infop info, Image* out) {
    const size_t rowBytes = png_get_rowbytes(png, info);
    out->rgb.resize(rowBytes * out->height);
    for (uint32_t r = 0; r < out->height; ++r)
        png_read_row(png, &out->rgb[r * rowBytes], nullptr);
}

bool littleEndian() {
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

// Every sample whole, as its value: libpng swaps the file's big-endian
// bytes where the machine's order is the other.
void read16(png_structp png, png_infop info, Image* out) {
    if (littleEndian())
        png_set_swap(png);
    png_read_update_info(png, info);
    const size_t rowSamples = png_get_rowbytes(png, info) / 2;
    out->rgb16.resize(rowSamples * out->height);
    for (uint32_t r = 0; r < out->height; ++r)
        png_read_row(png, reinterpret_cast<png_bytep>(&out->rgb16[r * rowSamples]), nullptr);
}

// libpng returns here by longjmp on any error, so this frame holds nothing
// that needs a destructor; the result lives in the caller's frame.
bool readInto(FILE* file, Image* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    out->colourType = png_get_color_type(png, info);
    out->interlace = png_get_interlace_type(png, info);
    if (out->bitDepth == 16)
        read16(png, info, out);
    else
        read8(png, info, out);
    png_read_end(png, info);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        out->texts.push_back(Text{texts[i].compression, texts[i].key, texts[i].text});
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace

Image read(const std::string& path) {
    Image image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return image;
    image.read = readInto(file, &image);
    std::fclose(file);
    return image;
}

namespace {

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

std::vector<Chunk> chunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
        return {};
    std::vector<Chunk> found;
    size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12)
            return {};
        const size_t length = bigEndian32(&bytes[at]);
        if (bytes.size() - at - 12 < length)
            return {};
        const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
        found.push_back({std::string(reinterpret_cast<const char*>(&bytes[at + 4]), 4),
                         std::vector<uint8_t>(data, data + static_cast<std::ptrdiff_t>(length))});
        at += 12 + length; // length, type, data, CRC
    }
    return found;
}

} // namespace

std::vector<std::string> chunkTypes(const std::string& path) {
    std::vector<std::string> types;
    for (const Chunk& c : chunks(path))
        types.push_back(c.type);
    return types;
}

std::vector<uint8_t> imageStream(const std::string& path) {
    std::vector<uint8_t> stream;
    for (const Chunk& c : chunks(path))
        if (c.type == "IDAT")
            stream.insert(stream.end(), c.data.begin(), c.data.end());
    return stream;
}

namespace {

// On Windows the command goes through cmd.exe, which quotes with double
// quotes and returns the program's exit code itself; pngcheck.exe is found
// on the PATH (scripts/test-windows puts the one built for Windows there).
#ifdef _WIN32
std::string pngcheckCommand(const std::string& path) {
    return "pngcheck.exe -v \"" + path + "\" 2>&1";
}
FILE* openPipe(const std::string& command) { return _popen(command.c_str(), "r"); }
bool passed(FILE* pipe) { return _pclose(pipe) == 0; }
#else
std::string pngcheckCommand(const std::string& path) { return "pngcheck -v '" + path + "' 2>&1"; }
FILE* openPipe(const std::string& command) { return popen(command.c_str(), "r"); }
bool passed(FILE* pipe) {
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

} // namespace

Check pngcheck(const std::string& path) {
    Check check{false, ""};
    FILE* pipe = openPipe(pngcheckCommand(path));
    if (!pipe)
        return check;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        check.output.append(buffer, got);
    check.passed = passed(pipe);
    return check;
}

std::vector<Text> snapshotTexts(const std::string& title) {
    return {{PNG_TEXT_COMPRESSION_NONE, "Title", title},
            {PNG_TEXT_COMPRESSION_NONE, "Author", "Quorvane"},
            {PNG_TEXT_COMPRESSION_zTXt, "Description", "Fractal Snapshot"}};
}

} // namespace pngfile
