// The PNG chunks around the image data, written with zlib alone.
#pragma once

#include "snapshot/PngWriter.h"

#include <cstddef>
#include <cstdio>

// One chunk: length, type, data and the CRC-32 over type and data.
bool writePngChunk(std::FILE* out, const char* type, const unsigned char* data, std::size_t size);

// The signature and IHDR of a non-interlaced RGB image.
bool writePngHeader(std::FILE* out, int width, int height, int bitDepth);

// The texts writeRgbPng writes, in its order and of its kinds: tEXt Title,
// tEXt Author, zTXt Description, then each extra entry as tEXt.
bool writePngTexts(std::FILE* out, const char* title, const PngTextEntry* extraTexts,
                   int extraCount);
