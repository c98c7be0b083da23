// Reads a PNG back through libpng, independently of the writer under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngText {
    std::string key, text;
    bool compressed;
};

struct ReadPng {
    bool ok = false; // false when libpng refused the file
    int width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes per pixel
    std::vector<PngText> texts;

    const PngText* text(const std::string& key) const;
};

ReadPng readPng(const std::string& path);
