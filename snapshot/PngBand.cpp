// A band of rows filtered as libpng would and deflated to a byte-aligned piece of the stream.
#include "snapshot/PngBand.h"

#include "snapshot/PngRowFilter.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::size_t windowBytes = std::size_t{1} << 15;

// Filters `rows`, under `above`, onto the end of `filtered`; returns the
// last row, the one above whatever follows.
const unsigned char* filterRows(const std::vector<unsigned char>& rows, const unsigned char* above,
                                const PngRowShape& shape, std::vector<unsigned char>& filtered) {
    const std::size_t rowCount = rows.size() / shape.rowBytes;
    std::size_t at = filtered.size();
    filtered.resize(at + rowCount * (1 + shape.rowBytes));
    for (std::size_t r = 0; r < rowCount; ++r, at += 1 + shape.rowBytes) {
        const unsigned char* row = rows.data() + r * shape.rowBytes;
        filterPngRow(row, above, shape.rowBytes, shape.pixelBytes, shape.allowedFilters,
                     filtered.data() + at);
        above = row;
    }
    return above;
}

struct DeflateEnd {
    void operator()(z_stream* z) const { deflateEnd(z); }
};

bool deflateBand(const std::vector<unsigned char>& dictionary,
                 const std::vector<unsigned char>& input, bool last,
                 std::vector<unsigned char>& output) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, DeflateEnd> ending(&z);
    const std::size_t kept = std::min(dictionary.size(), windowBytes);
    if (kept > 0 && deflateSetDictionary(&z, dictionary.data() + (dictionary.size() - kept),
                                         static_cast<uInt>(kept)) != Z_OK)
        return false;
    // The bound covers a finished stream; a sync flush adds an empty stored
    // block of at most 5 bytes more.
    output.resize(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        if (last ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0)
            break;
        if (z.avail_out == 0) {
            const std::size_t used = output.size();
            output.resize(used * 2);
            z.next_out = output.data() + used;
            z.avail_out = static_cast<uInt>(output.size() - used);
        }
    }
    output.resize(output.size() - z.avail_out);
    return true;
}

} // namespace

std::size_t leadingPngRows(const PngRowShape& shape) {
    return (windowBytes + shape.rowBytes) / (shape.rowBytes + 1);
}

void compressPngBand(PngBand& band, const PngRowShape& shape) {
    // The leading rows are filtered again here, as they were in the band
    // before: filtering is cheap beside deflating, and it spares bands
    // waiting for one another.
    std::vector<unsigned char> dictionary, filtered;
    const unsigned char* above = filterRows(band.leading, band.above.data(), shape, dictionary);
    filterRows(band.rows, above, shape, filtered);
    band.filteredSize = filtered.size();
    band.adler = static_cast<std::uint32_t>(
        adler32_z(adler32(0L, nullptr, 0), filtered.data(), filtered.size()));
    band.compressed = deflateBand(dictionary, filtered, band.last, band.deflated);
    band.rows = {};
    band.rows.shrink_to_fit();
    band.leading = {};
    band.leading.shrink_to_fit();
}
