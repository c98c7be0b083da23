// Fuzzes the keyframes' PNG reader: an image or its texts read whole, or refused in one line.
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFile.h"
#include "snapshot/PngReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Enough for every seed and for what mutations grow from them, small
// enough that a header promising more is refused rather than decoded.
constexpr std::uint64_t maxPixels = 1 << 16;

// Something no file decodes to, so that a failed read that touched the
// image shows.
Image untouched() {
    Image image;
    image.width = 3;
    image.height = 5;
    image.bytes.assign(7, 0xa5);
    return image;
}
PngTexts untouchedTexts() { return {{"before", "the read"}}; }

bool same(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.format == b.format && a.bytes == b.bytes;
}

void checkRefusal(const std::string& error, const std::string& path) {
    require(error.rfind(path + ": ", 0) == 0, "a refusal names the file first", error);
    require(error.size() > path.size() + 2, "a refusal says why", error);
    for (char c : error)
        require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a refusal is one line", error);
}

void checkImage(const Image& image) {
    require(image.width > 0 && image.height > 0, "an image read has pixels");
    const std::uint64_t pixels = std::uint64_t(image.width) * std::uint64_t(image.height);
    require(pixels <= maxPixels, "an image over the limit is refused");
    require(image.format == PixelFormat::rgb8 && image.bytes.size() == pixels * 3,
            "an image read is 3 bytes a pixel");
}

// The texts before the image data come first among all of them.
bool startsWith(const PngTexts& all, const PngTexts& first) {
    if (first.size() > all.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (all[i] != first[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch("png");
    scratch.write(data, size);

    Image image = untouched();
    PngTexts imageTexts = untouchedTexts();
    std::string error;
    const bool read = readPng(scratch.path, image, imageTexts, error, maxPixels);
    if (read) {
        checkImage(image);
    } else {
        checkRefusal(error, scratch.path);
        require(same(image, untouched()) && imageTexts == untouchedTexts(),
                "a refused file leaves the image as it was");
    }

    PngTexts texts = untouchedTexts();
    std::string textsError;
    if (!readPngTexts(scratch.path, texts, textsError)) {
        checkRefusal(textsError, scratch.path);
        require(texts == untouchedTexts(), "a refused file leaves the texts as they were");
        require(!read, "a file whose image reads has texts that read");
        return 0;
    }
    if (read)
        require(startsWith(imageTexts, texts), "the texts before the image data come first");
    return 0;
}
