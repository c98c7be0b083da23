// Reads a PNG back through libpng, independently of the writer under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RenderedPngText {
    std::string key, text;
    bool compressed;
};

struct RenderedPng {
    bool ok = false; // false when libpng refused the file
    int width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes per pixel
    std::vector<RenderedPngText> texts;

    const RenderedPngText* text(const std::string& key) const;
};

RenderedPng readRenderedPng(const std::string& path);
