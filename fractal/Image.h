// A picture as bytes in memory: its size, its pixel format, and its rows top first.
#pragma once

#include <cstddef>
#include <vector>

// How a pixel is stored. 16-bit channels are big-endian, as PNG stores
// them, so that a row goes to the encoder as it is.
enum class PixelFormat {
    rgb8,  // red, green, blue: a video frame, a PNG read back
    rgba8, // red, green, blue, alpha: the viewer's surfaces
    rgb16, // 16 bits a channel: a PNG of more than 8 bits
};

constexpr int bytesPerPixel(PixelFormat format) {
    return format == PixelFormat::rgb16 ? 6 : format == PixelFormat::rgba8 ? 4 : 3;
}

// An image that holds its pixels: rows of width pixels, without padding,
// row 0 at the top.
struct Image {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::rgb8;
    std::vector<unsigned char> bytes;

    Image() = default;
    Image(int w, int h, PixelFormat f = PixelFormat::rgb8)
        : width(w), height(h), format(f), bytes(offset(0, h)) {}

    std::size_t rowBytes() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel(format));
    }
    // Where pixel (x, y)'s first byte lies.
    std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(y) * rowBytes() +
               static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel(format));
    }
    unsigned char* row(int y) { return bytes.data() + offset(0, y); }
    const unsigned char* row(int y) const { return bytes.data() + offset(0, y); }
    const unsigned char* at(int x, int y) const { return bytes.data() + offset(x, y); }
};

// The 8-bit RGBA pixels of an image that someone else holds, such as a GL
// surface's buffer, which the block scan paints in place: a view, not a
// copy, so it cannot be an Image. Rows are rowBytes apart, row 0 at the top.
struct ImageView {
    unsigned char* pixels;
    int rowBytes;
    int width, height;
};
