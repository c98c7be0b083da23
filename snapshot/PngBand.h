// One band of a PNG's rows, filtered and deflated on its own so that bands compress in parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PngBand {
    // Filled by the caller: the band's rows one after another, unfiltered;
    // the unfiltered rows just above it (`leading`), enough of them that
    // their filtered bytes fill the deflate window where the image has
    // that many (none for the first band); and the unfiltered row above
    // the first of all those (zeros above the image's top).
    std::vector<unsigned char> rows;
    std::vector<unsigned char> leading;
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

// The rows above a band whose filtered bytes fill the deflate window (32 KiB).
std::size_t leadingPngRows(const PngRowShape& shape);

// Filters each row and deflates the band as a piece of one raw deflate
// stream: a sync flush at its end byte-aligns it, so that the next band,
// compressed by a stream of its own, continues it; the last band finishes
// it instead. Each band starts from the filtered leading rows as a preset
// dictionary, the very bytes the decoder's window holds there, so that
// bands may be small (a short tail after the last row comes) and yet find
// the matches one stream would. Compression level, window and memory are
// zlib's defaults, and the strategy is Z_FILTERED, which is what libpng
// picks for filtered rows, so that files stay the size libpng makes them.
void compressPngBand(PngBand& band, const PngRowShape& shape);
