// The EXR tests' pattern of pixels, and files read back by OpenEXR independently of the writer.
#pragma once

#include "snapshot/ExrFile.h"

#include <ImfCompression.h>
#include <ImfLineOrder.h>
#include <ImfPixelType.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Every value differs with the pixel and the channel, so that a row, a
// column or a channel out of place shows.
ExrPixel patternPixel(int x, int y);

// The View text every pattern file carries, with quotes, a comma and UTF-8.
extern const std::string exrTestViewText;

// Writes the pattern, `width` wide, in bands of the heights given, to `out`
// or to a new file at `path`, with a writer of `threads` threads.
bool writePattern(std::FILE* out, int width, const std::vector<int>& bands, ExrChannels channels,
                  std::string& error, int threads = 1);
bool writePatternFile(const std::string& path, int width, const std::vector<int>& bands,
                      ExrChannels channels, std::string& error, int threads = 1);

// The file as OpenEXR's own reader gives it: each channel in full, floats
// for all but N, and the header's string attributes.
struct ReadBack {
    int width = 0, height = 0;
    Imf::Compression compression = Imf::NO_COMPRESSION;
    Imf::LineOrder lineOrder = Imf::RANDOM_Y;
    std::map<std::string, Imf::PixelType> types;
    std::map<std::string, std::vector<float>> floats;
    std::vector<std::uint32_t> counts;
    std::map<std::string, std::string> texts;
};

// Throws what OpenEXR throws for a file it cannot read.
ReadBack readBack(const std::string& path);

// Each channel asked for and only those, each of the pattern's pixels in
// them (R, G and B rounded to half), and the View and count attributes.
void expectPattern(const ReadBack& read, int width, int height, ExrChannels channels);
