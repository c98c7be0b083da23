// Reading screenshots and snapshots with libpng, and comparing regions.
#include "tests/e2e/RgbImage.h"

#include <png.h>

#include <cstring>

namespace e2e {

// Decodes PNG files into RgbImage through libpng's simplified interface, counts differing pixels
// between two such images, and looks up text entries. The text lookup does not decode the picture:
// it walks the chunks in the raw bytes. A failed decode gives an empty optional, and a missing
// file or key gives an empty string.
std::optional<RgbImage> readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Plain 8-bit RGB whatever the file holds (ImageMagick may store a grey or
    // a palette picture); no gamma change for 8-bit sRGB data.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 tells libpng to pack the rows without padding, the layout RgbImage::at
    // computes its offsets from.
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

// The comparison is exact: a difference of 1 in one channel counts the pixel. The rectangle must
// lie inside both images, because at() does not check its arguments.
int differingPixels(const RgbImage& a, const RgbImage& b, int x, int y, int w, int h) {
    int count = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (std::memcmp(a.at(column, row), b.at(column, row), 3) != 0)
                ++count;
    return count;
}

} // namespace e2e
