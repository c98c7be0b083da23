// Writing an RGB PNG whose image data is filtered and deflated in bands of rows on several threads.
#pragma once

#include "snapshot/PngWriter.h"

#include <cstddef>
#include <cstdio>

struct PngBands {
    int threads = 1; // threads that compress; the caller's thread pulls the rows
    // Unfiltered bytes per band, rounded down to whole rows but at least one.
    // The file's bytes depend on it and never on `threads`. Small enough
    // that the last band, which only starts once the last row is in, is
    // soon done, and that a 1024 x 1024 image gives 12 bands to share out;
    // large enough that refiltering the rows each band leads with (see
    // compressPngBand) costs little.
    std::size_t bandBytes = std::size_t{1} << 18;
};

// Writes `image` as writeRgbPng does: the same chunks in the same order
// (IHDR, tEXt Title, tEXt Author, zTXt Description, a tEXt per extra entry,
// IDAT, IEND), the same filter on every row, so the same pixels. The rows are
// still pulled one at a time, top first, on the caller's thread, while
// earlier bands compress on others; at most two bands per thread are held
// at once. The image data is one zlib stream of byte-aligned pieces, one per
// band, split into IDAT chunks of at most 1 MiB. Returns false when a write
// fails (errno tells why), when the source abandons the image, and at once
// for a bit depth other than 8 or 16 or an empty image.
bool writeRgbPngInBands(std::FILE* out, const char* title, const RgbRowSource& image,
                        const PngTextEntry* extraTexts, int extraCount, const PngBands& bands);
