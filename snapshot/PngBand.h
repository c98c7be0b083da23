// One band of a PNG's rows, filtered and deflated on its own so that bands compress in parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PngBand {
    // Filled by the caller: the band's rows one after another, unfiltered,
    // and the unfiltered row above its first (zeros above the image's top).
    std::vector<unsigned char> rows;
    std::vector<unsigned char> above;
    bool last = false; // the image's last band ends the deflate stream

    // Filled by compressPngBand.
    std::vector<unsigned char> deflated; // raw deflate, no zlib header or trailer
    std::uint32_t adler = 1;             // Adler-32 of the filtered bytes alone
    std::size_t filteredSize = 0;
    bool compressed = false;
};

struct PngRowShape {
    std::size_t rowBytes, pixelBytes;
    unsigned allowedFilters;
};

// Filters each row and deflates the band as a piece of one raw deflate
// stream: a full flush at its end byte-aligns it and forgets the history, so
// that the next band, compressed from a fresh state, continues the stream;
// the last band finishes it instead. Compression level, window and memory
// are zlib's defaults, and the strategy is Z_FILTERED, which is what libpng
// picks for filtered rows, so that files stay the size libpng makes them.
void compressPngBand(PngBand& band, const PngRowShape& shape);
