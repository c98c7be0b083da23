// The PNG writer that deflates bands of rows on several threads and joins them into one zlib stream.
#include "snapshot/ParallelPng.h"

#include "snapshot/PngBand.h"
#include "snapshot/PngChunks.h"
#include "snapshot/PngRowFilter.h"
#include "snapshot/TaskThreads.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <memory>

namespace {

constexpr std::size_t idatBytes = std::size_t{1} << 20;

// The zlib stream cut into IDAT chunks of idatBytes each, the last shorter.
class IdatStream {
public:
    explicit IdatStream(std::FILE* stream) : out(stream) {
        // CMF 0x78: deflate with a 32 KiB window; FLG 0x9C: the default
        // level, no dictionary, and CMF x 256 + FLG a multiple of 31.
        pending = {0x78, 0x9c};
    }

    bool append(const unsigned char* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, idatBytes - pending.size());
            pending.insert(pending.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
            if (pending.size() == idatBytes && !flush())
                return false;
        }
        return true;
    }

    // The Adler-32 trailer, big-endian, and the last chunk.
    bool finish(std::uint32_t adler) {
        const unsigned char trailer[4] = {
            static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
            static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
        return append(trailer, 4) && (pending.empty() || flush());
    }

private:
    bool flush() {
        const bool written = writePngChunk(out, "IDAT", pending.data(), pending.size());
        pending.clear();
        return written;
    }

    std::FILE* out;
    std::vector<unsigned char> pending;
};

struct InFlight {
    std::unique_ptr<PngBand> band;
    std::future<void> done; // invalid when the band was compressed in place
};

// Bands handed out to compress and taken back, in order, into the stream.
class BandQueue {
public:
    BandQueue(std::FILE* out, const PngRowShape& rowShape, int threadCount)
        : shape(rowShape), limit(static_cast<std::size_t>(2 * threadCount)),
          inPlace(threadCount == 1), stream(out), threads(inPlace ? 0 : threadCount) {}

    bool add(std::unique_ptr<PngBand> band) {
        InFlight entry{std::move(band), {}};
        if (inPlace) {
            compressPngBand(*entry.band, shape);
        } else {
            PngBand* work = entry.band.get();
            const PngRowShape rowShape = shape;
            entry.done = threads.run([work, rowShape] { compressPngBand(*work, rowShape); });
        }
        bands.push_back(std::move(entry));
        while (bands.size() >= limit)
            if (!writeOldest())
                return false;
        return true;
    }

    bool finish() {
        while (!bands.empty())
            if (!writeOldest())
                return false;
        return stream.finish(adler);
    }

private:
    bool writeOldest() {
        InFlight entry = std::move(bands.front());
        bands.pop_front();
        if (entry.done.valid())
            entry.done.get();
        const PngBand& band = *entry.band;
        if (!band.compressed)
            return false;
        // The empty stream's Adler-32, 1, combines with the first band's to give it.
        adler = static_cast<std::uint32_t>(
            adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredSize)));
        return stream.append(band.deflated.data(), band.deflated.size());
    }

    PngRowShape shape;
    std::size_t limit;
    bool inPlace; // one thread: the caller's own, compressing each band once it is full
    IdatStream stream;
    std::uint32_t adler = 1;
    std::deque<InFlight> bands;
    // Declared last, so destroyed first: queued tasks finish while the
    // bands they write into still exist.
    TaskThreads threads;
};

// The last unfiltered rows pulled, as many as a band leads with, and the
// row above them: zeros above the image's top.
class RowsAbove {
public:
    explicit RowsAbove(const PngRowShape& shape)
        : rowBytes(shape.rowBytes), most(leadingPngRows(shape) + 1), rows(rowBytes, 0) {}

    void lead(PngBand& band) const {
        band.above.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowBytes));
        band.leading.assign(rows.begin() + static_cast<std::ptrdiff_t>(rowBytes), rows.end());
    }

    void follow(const std::vector<unsigned char>& pulled) {
        rows.insert(rows.end(), pulled.begin(), pulled.end());
        const std::size_t keep = std::min(rows.size(), most * rowBytes);
        rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(keep));
    }

private:
    std::size_t rowBytes, most;
    std::vector<unsigned char> rows; // the row above, then the leading rows
};

// Pulls the band's rows from the source; false when the source gives up.
bool pullRows(const RgbRowSource& image, int firstRow, int rowCount, std::size_t rowBytes,
              PngBand& band) {
    band.rows.resize(static_cast<std::size_t>(rowCount) * rowBytes);
    for (int r = 0; r < rowCount; ++r) {
        const unsigned char* row = image.row(image.context, firstRow + r);
        if (!row)
            return false;
        std::memcpy(band.rows.data() + static_cast<std::size_t>(r) * rowBytes, row, rowBytes);
    }
    return true;
}

bool writeImageData(std::FILE* out, const RgbRowSource& image, const PngBands& bands) {
    const std::size_t pixelBytes = static_cast<std::size_t>(image.bitDepth / 8 * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * pixelBytes;
    const PngRowShape shape{rowBytes, pixelBytes, allowedPngFilters(image.width, image.height)};
    const int rowsPerBand = static_cast<int>(std::clamp<std::size_t>(
        bands.bandBytes / rowBytes, 1, static_cast<std::size_t>(image.height)));
    BandQueue queue(out, shape, std::max(1, bands.threads));
    RowsAbove above(shape);
    for (int first = 0; first < image.height; first += rowsPerBand) {
        auto band = std::make_unique<PngBand>();
        const int rowCount = std::min(rowsPerBand, image.height - first);
        band->last = first + rowCount == image.height;
        above.lead(*band);
        if (!pullRows(image, first, rowCount, rowBytes, *band))
            return false;
        above.follow(band->rows);
        if (!queue.add(std::move(band)))
            return false;
    }
    return queue.finish();
}

} // namespace

bool writeRgbPngInBands(std::FILE* out, const char* title, const RgbRowSource& image,
                        const PngTextEntry* extraTexts, int extraCount, const PngBands& bands) {
    if ((image.bitDepth != 8 && image.bitDepth != 16) || image.width <= 0 || image.height <= 0)
        return false;
    if (!writePngHeader(out, image.width, image.height, image.bitDepth) ||
        !writePngTexts(out, title, extraTexts, extraCount) || !writeImageData(out, image, bands) ||
        !writePngChunk(out, "IEND", nullptr, 0))
        return false;
    // The tail may still sit in the stream's buffer; a full device shows only
    // when it is pushed out.
    return std::fflush(out) == 0 && !std::ferror(out);
}
