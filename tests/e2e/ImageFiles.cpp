// Reading screenshots and snapshots with libpng, and comparing regions.
#include "tests/e2e/ImageFiles.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace e2e {

std::optional<Image> readPng(const std::string& path) {
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Plain 8-bit RGB whatever the file holds (ImageMagick may store a grey or
    // a palette picture); no gamma change for 8-bit sRGB data.
    image.format = PNG_FORMAT_RGB;
    Image result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so that must be set first. An 800 x 600 picture in RGB
    // takes 1,440,000 bytes.
    result.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

// The comparison is exact: one level in one channel makes a pixel differ. The rectangle must lie
// inside both images, as nothing here clips it.
int differingPixels(const Image& a, const Image& b, int x, int y, int w, int h) {
    int count = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (std::memcmp(a.at(column, row), b.at(column, row), 3) != 0)
                ++count;
    return count;
}

std::string pngText(const std::string& path, const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type
    // and checksum. A 13-byte IHDR at 8 therefore leads to the next chunk at 33.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        // Without the cast, a byte above 127 could be negative and spoil the big-endian length.
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        const size_t length =
            (size_t{byte(0)} << 24) | (size_t{byte(1)} << 16) | (size_t{byte(2)} << 8) | byte(3);
        const std::string type = bytes.substr(at + 4, 4);
        // A chunk that runs past the end is passed over, so polling a file that is still being
        // written yields "" until the entry is complete.
        if (type == "tEXt" && at + 8 + length <= bytes.size()) {
            const std::string chunk = bytes.substr(at + 8, length);
            // A zero byte separates the keyword from its text, and the first entry with the key
            // wins.
            const size_t zero = chunk.find('\0');
            if (zero != std::string::npos && chunk.substr(0, zero) == key)
                return chunk.substr(zero + 1);
        }
        at += 12 + length;
    }
    return "";
}

} // namespace e2e
