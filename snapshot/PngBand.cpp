// A band of rows filtered as libpng would and deflated to a byte-aligned piece of the stream.
#include "snapshot/PngBand.h"

#include "snapshot/PngRowFilter.h"

#include <zlib.h>

#include <memory>

namespace {

std::vector<unsigned char> filterRows(const PngBand& band, const PngRowShape& shape) {
    const std::size_t rowCount = band.rows.size() / shape.rowBytes;
    std::vector<unsigned char> filtered(rowCount * (1 + shape.rowBytes));
    const unsigned char* above = band.above.data();
    for (std::size_t r = 0; r < rowCount; ++r) {
        const unsigned char* row = band.rows.data() + r * shape.rowBytes;
        filterPngRow(row, above, shape.rowBytes, shape.pixelBytes, shape.allowedFilters,
                     filtered.data() + r * (1 + shape.rowBytes));
        above = row;
    }
    return filtered;
}

struct DeflateEnd {
    void operator()(z_stream* z) const { deflateEnd(z); }
};

bool deflateBand(const std::vector<unsigned char>& input, bool last,
                 std::vector<unsigned char>& output) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, DeflateEnd> ending(&z);
    // The bound covers a finished stream; a full flush adds an empty stored
    // block of at most 5 bytes more.
    output.resize(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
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

void compressPngBand(PngBand& band, const PngRowShape& shape) {
    const std::vector<unsigned char> filtered = filterRows(band, shape);
    band.filteredSize = filtered.size();
    band.adler = static_cast<std::uint32_t>(
        adler32_z(adler32(0L, nullptr, 0), filtered.data(), filtered.size()));
    band.compressed = deflateBand(filtered, band.last, band.deflated);
    band.rows = {};
    band.rows.shrink_to_fit();
}
