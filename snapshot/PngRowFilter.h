// Choosing and applying a PNG row filter the way libpng's default heuristic does.
#pragma once

#include <cstddef>

// Which of the five filters a row may use; libpng drops those that would
// only look at a missing neighbour: Up, Average and Paeth when the image is
// one row high, Sub, Average and Paeth when it is one pixel wide.
unsigned allowedPngFilters(int width, int height);

// Writes the filter type byte and then the filtered bytes of `row`
// (`rowBytes` bytes, `pixelBytes` per pixel) to `out` (1 + rowBytes bytes),
// with `above` the unfiltered row above it (zeros for an image's top row).
//
// The filter is libpng's default choice, so that a file's data inflates to
// the same bytes as libpng's: each allowed filter is tried in the order None,
// Sub, Up, Average, Paeth, the filtered bytes are taken as signed (a byte b
// counts as b below 128 and as 256 - b from 128 up) and summed, and the
// smallest sum wins, the earlier filter on a tie. A try is given up once its
// sum reaches the best so far, as libpng's is, which changes no choice.
void filterPngRow(const unsigned char* row, const unsigned char* above, std::size_t rowBytes,
                  std::size_t pixelBytes, unsigned allowed, unsigned char* out);
