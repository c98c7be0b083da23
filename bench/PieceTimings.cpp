// A render's pieces of work timed on one thread, and the file that keeps them.
#include "bench/PieceTimings.h"

#include "fractal/Engines.h"
#include "fractal/platform/Seconds.h"
#include "snapshot/ParallelPng.h"
#include "snapshot/PngWriter.h"
#include "tool/BandEvaluator.h"
#include "tool/EnginePreparation.h"
#include "tool/ImageEncoding.h"
#include "tool/PngOutput.h"
#include "tool/RenderToFiles.h"
#include "tool/ViewText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The first line of a timings file, so that a file of another layout is
// timed again rather than misread.
constexpr char timingsHeader[] = "thread_replay timings 1";

// One row: its pieces alone, then the row in one call as a slice's rows
// are evaluated. Alone, a deep piece's texels leave lanes idle as they
// finish, which the row's stream of texels keeps full; the pieces are
// scaled to the row's time, keeping their shares of it.
double timeRow(Engine& engine, const PictureColours& colours, RowEvaluator& whole,
               const EvalParams& params, int row, int pieceTexels, std::vector<int>& values,
               std::vector<double>& pieces) {
    pieces.clear();
    const int width = static_cast<int>(values.size());
    for (int x = 0; x < width; x += pieceTexels) {
        const TexelRun run{x, row, 1, std::min(pieceTexels, width - x)};
        const auto start = Clock::now();
        colours.evaluate(engine, engine, params, &run, 1, values.data() + x);
        pieces.push_back(secondsSince(start));
    }
    const double alone = std::accumulate(pieces.begin(), pieces.end(), 0.0);
    const auto start = Clock::now();
    whole.evaluate(params, width, row, 1, values.data());
    const double seconds = secondsSince(start);
    for (double& piece : pieces)
        piece *= alone > 0.0 ? seconds / alone : 0.0;
    return alone;
}

// The encoder's thread's own part of a row: its values to RGB bytes, and
// the bytes into the band.
double timeCopy(const PictureColours& colours, const std::vector<int>& values, int row,
                Image& image, std::vector<unsigned char>& bytes) {
    const auto start = Clock::now();
    toPngRow8(colours, PixelLayout{}, values.data(), image.width, bytes.data());
    std::memcpy(image.bytes.data() + static_cast<std::size_t>(row) * image.rowBytes(), bytes.data(),
                image.rowBytes());
    return secondsSince(start);
}

bool timeRows(const RenderRequest& request, int pieceTexels, Image& image, PieceTimings& t,
              std::string& error) {
    PictureColours colours;
    if (!coloursFor(request.view, colours, error))
        return false;
    std::unique_ptr<Engine> engine = engineFor(pictureOf(request), 1);
    Progress quiet(false);
    const auto started = Clock::now();
    if (!prepareEngine(*engine, request, quiet, error))
        return false;
    t.preparation = secondsSince(started);
    resolveDensity(colours, *engine, request);
    const EvalParams params = renderParams(request);
    RowEvaluator whole(*engine, &colours);
    std::vector<int> values(static_cast<std::size_t>(image.width));
    std::vector<unsigned char> bytes(image.rowBytes());
    for (int r = 0; r < image.height; ++r) {
        std::vector<double> pieces;
        t.piecesAlone += timeRow(*engine, colours, whole, params, r, pieceTexels, values, pieces);
        t.rowsWhole += std::accumulate(pieces.begin(), pieces.end(), 0.0);
        t.work.rowPieces.push_back(std::move(pieces));
        t.work.rowCopy.push_back(timeCopy(colours, values, r, image, bytes));
        if ((r + 1) % 128 == 0)
            std::fprintf(stderr, "  %d of %d rows timed\n", r + 1, image.height);
    }
    return true;
}

// The seconds between a writer's asks for one row and for the next are
// its work on the first: the rows are in memory, the ask costs nothing.
struct TimedRows {
    const Image& image;
    std::vector<Clock::time_point> asked;

    static const unsigned char* row(void* context, int r) {
        auto* self = static_cast<TimedRows*>(context);
        self->asked.push_back(Clock::now());
        return self->image.row(r);
    }
};

// Writes the image to the null device with `write`, noting when each row
// was asked for and, last, when the writer was done; false with `error`
// naming `what` when it fails.
bool timedWrite(const Image& image, const char* what,
                const std::function<bool(std::FILE*, const RgbRowSource&)>& write,
                std::vector<Clock::time_point>& asked, std::string& error) {
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) {
        error = "cannot open /dev/null";
        return false;
    }
    TimedRows rows{image, {}};
    const RgbRowSource source{image.width, image.height, TimedRows::row, &rows};
    const bool written = write(sink, source);
    rows.asked.push_back(Clock::now());
    std::fclose(sink);
    if (!written) {
        error = std::string(what) + " failed";
        return false;
    }
    asked = std::move(rows.asked);
    return true;
}

bool timeLibpng(const Image& image, PieceTimings& t, std::string& error) {
    std::vector<Clock::time_point> asked;
    const auto libpng = [](std::FILE* sink, const RgbRowSource& source) {
        return writeRgbPng(sink, "replay.png", source, nullptr, 0, nullptr);
    };
    if (!timedWrite(image, "libpng", libpng, asked, error))
        return false;
    for (std::size_t r = 0; r + 1 < asked.size(); ++r)
        t.work.rowLibpng.push_back(std::chrono::duration<double>(asked[r + 1] - asked[r]).count());
    return true;
}

// The band writer on one thread compresses each band in place once its
// last row is in: the seconds from the ask for that row to the next ask
// are the band's compression (and the writing of the one before).
bool timeBands(const Image& image, PieceTimings& t, std::string& error) {
    std::vector<Clock::time_point> asked;
    const auto bandWriter = [](std::FILE* sink, const RgbRowSource& source) {
        PngBands bands;
        bands.threads = 1;
        return writeRgbPngInBands(sink, "replay.png", source, nullptr, 0, bands);
    };
    if (!timedWrite(image, "the band writer", bandWriter, asked, error))
        return false;
    t.work.bandRows = pngBandRows(image.width, image.height);
    for (int last = t.work.bandRows; last < image.height + t.work.bandRows;
         last += t.work.bandRows) {
        const std::size_t r = static_cast<std::size_t>(std::min(last, image.height));
        t.work.bandCompress.push_back(
            std::chrono::duration<double>(asked[r] - asked[r - 1]).count());
    }
    return true;
}

} // namespace

int pngBandRows(int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    return static_cast<int>(std::clamp<std::size_t>(PngBands{}.bandBytes / rowBytes, 1,
                                                    static_cast<std::size_t>(height)));
}

bool timePieces(const RenderRequest& request, int pieceTexels, PieceTimings& t,
                std::string& error) {
    const PixelLayout layout = layoutFor(request);
    const bool png = std::string(request.outputFormat().extension) == "png";
    if (layout.linear || !png || !request.exrBeside.empty()) {
        error = "only a plain 8-bit PNG of one sample a pixel is replayed";
        return false;
    }
    t = PieceTimings{};
    t.width = request.width;
    t.height = request.height;
    t.pieceTexels = pieceTexels;
    t.deep = request.deep();
    Image image;
    image.width = request.width;
    image.height = request.height;
    image.bytes.resize(image.rowBytes() * static_cast<std::size_t>(image.height));
    return timeRows(request, pieceTexels, image, t, error) && timeLibpng(image, t, error) &&
           timeBands(image, t, error);
}

bool saveTimings(const std::string& path, const PieceTimings& t) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    const RenderWork& w = t.work;
    std::fprintf(out, "%s\n", timingsHeader);
    std::fprintf(out, "%d %d %d %d %d %.9g %.9g %.9g\n", t.width, t.height, t.pieceTexels,
                 w.bandRows, t.deep ? 1 : 0, t.preparation, t.rowsWhole, t.piecesAlone);
    for (std::size_t r = 0; r < w.rowPieces.size(); ++r) {
        std::fprintf(out, "%.9g %.9g %zu", w.rowCopy[r], w.rowLibpng[r], w.rowPieces[r].size());
        for (double piece : w.rowPieces[r])
            std::fprintf(out, " %.9g", piece);
        std::fputc('\n', out);
    }
    for (std::size_t b = 0; b < w.bandCompress.size(); ++b)
        std::fprintf(out, "%.9g\n", w.bandCompress[b]);
    return std::fclose(out) == 0;
}

namespace {

bool readRows(std::FILE* in, PieceTimings& t) {
    RenderWork& w = t.work;
    for (int r = 0; r < t.height; ++r) {
        double copy = 0.0, libpng = 0.0;
        std::size_t count = 0;
        if (std::fscanf(in, "%lf %lf %zu", &copy, &libpng, &count) != 3)
            return false;
        std::vector<double> pieces(count);
        for (double& piece : pieces)
            if (std::fscanf(in, "%lf", &piece) != 1)
                return false;
        w.rowCopy.push_back(copy);
        w.rowLibpng.push_back(libpng);
        w.rowPieces.push_back(std::move(pieces));
    }
    const int bands = (t.height + w.bandRows - 1) / w.bandRows;
    for (int b = 0; b < bands; ++b) {
        double compress = 0.0;
        if (std::fscanf(in, "%lf", &compress) != 1)
            return false;
        w.bandCompress.push_back(compress);
    }
    return true;
}

} // namespace

bool loadTimings(const std::string& path, int width, int height, int pieceTexels, int bandRows,
                 PieceTimings& t) {
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (!in)
        return false;
    t = PieceTimings{};
    int deep = 0;
    char header[sizeof timingsHeader] = {};
    bool ok =
        std::fgets(header, sizeof header, in) && std::strcmp(header, timingsHeader) == 0 &&
        std::fscanf(in, "%d %d %d %d %d %lf %lf %lf", &t.width, &t.height, &t.pieceTexels,
                    &t.work.bandRows, &deep, &t.preparation, &t.rowsWhole, &t.piecesAlone) == 8 &&
        t.width == width && t.height == height && t.pieceTexels == pieceTexels &&
        t.work.bandRows == bandRows && readRows(in, t);
    t.deep = deep != 0;
    std::fclose(in);
    return ok;
}
