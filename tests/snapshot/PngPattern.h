// Test images for the PNG writers: smooth areas, edges and noise, so that rows pick different filters.
#pragma once

#include "snapshot/ParallelPng.h"
#include "snapshot/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pngpattern {

// Sample `channel` of pixel (x, y), as a 16-bit value: a gradient on the
// left, hashed noise in the middle third, flat bands on the right.
inline uint16_t sample(int x, int y, int channel, int width) {
    if (3 * x < width)
        return static_cast<uint16_t>((x * 977 + y * 331 + channel * 4099) & 0xffff);
    if (3 * x < 2 * width) {
        // MurmurHash3's finaliser: no filter predicts it.
        uint32_t h = static_cast<uint32_t>(y * 7919 + x * 104729 + channel * 15485863);
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        return static_cast<uint16_t>(h & 0xffff);
    }
    return static_cast<uint16_t>((y / 3) * 4111 + channel * 13);
}

// The image's rows as the writers take them; `failAt` abandons the image
// at that row (-1: never).
struct Rows {
    Rows(int w, int h, int depth) : width(w), height(h), bitDepth(depth) {}

    int width, height, bitDepth;
    int failAt = -1;
    int period = 0; // rows repeat every `period` rows (0: never)
    std::vector<unsigned char> row;

    size_t pixelBytes() const { return static_cast<size_t>(bitDepth / 8 * 3); }

    static const unsigned char* at(void* context, int y) {
        auto* self = static_cast<Rows*>(context);
        if (y == self->failAt)
            return nullptr;
        self->row.resize(static_cast<size_t>(self->width) * self->pixelBytes());
        unsigned char* p = self->row.data();
        for (int x = 0; x < self->width; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint16_t v =
                    sample(x, self->period > 0 ? y % self->period : y, c, self->width);
                if (self->bitDepth == 8) {
                    *p++ = static_cast<unsigned char>(v >> 8);
                } else {
                    *p++ = static_cast<unsigned char>(v >> 8);
                    *p++ = static_cast<unsigned char>(v & 0xff);
                }
            }
        return self->row.data();
    }

    RgbRowSource source() { return RgbRowSource{width, height, at, this, bitDepth}; }
};

inline const PngTextEntry viewText{"View", "centre -0.75 0, width 3"};

// Writes the image with libpng (threads 0) or in bands; false on any failure.
inline bool write(const std::string& name, Rows rows, int threads, size_t bandBytes) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out)
        return false;
    const RgbRowSource source = rows.source();
    const bool written = threads == 0
                             ? writeRgbPng(out, name.c_str(), source, &viewText, 1, nullptr)
                             : writeRgbPngInBands(out, name.c_str(), source, &viewText, 1,
                                                  PngBands{threads, bandBytes});
    return std::fclose(out) == 0 && written;
}

} // namespace pngpattern
