// A written PNG file read back for tests: libpng for the image and its texts,
// a walk over the raw bytes for the chunk list, and pngcheck's verdict.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngfile {

struct Text {
    int compression; // libpng's: -1 for tEXt, 0 for zTXt
    std::string key;
    std::string text;
};

inline bool operator==(const Text& a, const Text& b) {
    return a.compression == b.compression && a.key == b.key && a.text == b.text;
}

// The texts every snapshot carries, in order: Title (`title`), Author and the
// compressed Description.
std::vector<Text> snapshotTexts(const std::string& title);

struct Image {
    bool read = false; // false when libpng could not read the file
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<uint8_t> rgb;    // an 8-bit image: top row first, 3 bytes per pixel
    std::vector<uint16_t> rgb16; // a 16-bit image: top row first, 3 samples per pixel
    std::vector<Text> texts;     // in file order
};

Image read(const std::string& path);

// The chunk types in file order; empty when the signature is wrong or a
// chunk runs past the end of the file.
std::vector<std::string> chunkTypes(const std::string& path);

// The IDAT chunks' contents joined: the image's zlib stream, not inflated.
std::vector<uint8_t> imageStream(const std::string& path);

struct Check {
    bool passed;
    std::string output;
};
// Runs pngcheck -v on the file.
Check pngcheck(const std::string& path);

} // namespace pngfile
