// An 8-bit RGB picture as the tests see it: a screenshot or a snapshot file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes per pixel

    const uint8_t* at(int x, int y) const {
        return rgb.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

// Decodes any PNG into 8-bit RGB; nothing when the file is missing or broken.
std::optional<RgbImage> readPng(const std::string& path);

// The text of the PNG file's tEXt entry `key`, or "" without one.
std::string pngText(const std::string& path, const std::string& key);

// Pixels of the rectangle (x, y, w, h) that differ between two images of the
// same size.
int differingPixels(const RgbImage& a, const RgbImage& b, int x, int y, int w, int h);

} // namespace e2e
