// Screenshots and snapshot files read back as the tests see them, and compared.
#pragma once

#include "fractal/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace e2e {

// Decodes any PNG into an rgb8 Image; nothing when the file is missing or broken.
std::optional<Image> readPng(const std::string& path);

// The text of the PNG file's tEXt entry `key`, or "" without one.
std::string pngText(const std::string& path, const std::string& key);

// Pixels of the rectangle (x, y, w, h) that differ between two images of the
// same size.
int differingPixels(const Image& a, const Image& b, int x, int y, int w, int h);

} // namespace e2e
