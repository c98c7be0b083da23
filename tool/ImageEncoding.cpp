// A render's rows of pixel values into the file its output's name asks for.
#include "tool/ImageEncoding.h"

#include "fractal/batch/BatchEvaluator.h"
#include "fractal/colouring/LinearLight.h"
#include "snapshot/ParallelPng.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using namespace pixelvalues;

PixelLayout layoutFor(const RenderRequest& request) {
    PixelLayout layout;
    layout.samples = request.supersample;
    const bool exr = request.exrOutput() || !request.exrBeside.empty();
    layout.linear = request.supersample > 1 || request.pngDepth == 16 || exr;
    layout.interpolated = request.pngDepth == 16 || request.exrOutput();
    const ExrChannels c = request.exrChannels;
    layout.withData = exr && (c & (exrCount | exrFraction | exrDistanceX | exrDistanceY |
                                   exrPhase)) != 0;
    if (c & exrFraction)
        layout.dataNeeds |= needsContinuous;
    if (c & (exrDistanceX | exrDistanceY))
        layout.dataNeeds |= needsDerivative;
    if (c & exrPhase)
        layout.dataNeeds |= needsPhase;
    return layout;
}

void toPngRow8(const PictureColours& colours, const PixelLayout& layout, const int* values,
               int width, unsigned char* rgb) {
    const std::size_t w = static_cast<std::size_t>(width);
    if (!layout.linear) {
        colours.toRgb(values, w, rgb);
        return;
    }
    const std::size_t step = static_cast<std::size_t>(layout.valuesPerPixel());
    for (std::size_t x = 0; x < w; ++x) {
        const LinearColour c = colourOf(values + x * step);
        rgb[x * 3] = srgbByte(c.red);
        rgb[x * 3 + 1] = srgbByte(c.green);
        rgb[x * 3 + 2] = srgbByte(c.blue);
    }
}

void toPngRow16(const PixelLayout& layout, const int* values, int width, unsigned char* rgb) {
    const std::size_t step = static_cast<std::size_t>(layout.valuesPerPixel());
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        const LinearColour c = colourOf(values + x * step);
        const std::uint16_t words[3] = {srgbWord(c.red), srgbWord(c.green), srgbWord(c.blue)};
        for (int k = 0; k < 3; ++k) {
            rgb[x * 6 + static_cast<std::size_t>(k) * 2] = static_cast<unsigned char>(words[k] >> 8);
            rgb[x * 6 + static_cast<std::size_t>(k) * 2 + 1] =
                static_cast<unsigned char>(words[k] & 0xff);
        }
    }
}

void toExrRow(const PixelLayout& layout, const int* values, int width, ExrPixel* pixels) {
    const std::size_t step = static_cast<std::size_t>(layout.valuesPerPixel());
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        const int* pixel = values + x * step;
        const LinearColour c = colourOf(pixel);
        ExrPixel& p = pixels[x];
        p.red = c.red;
        p.green = c.green;
        p.blue = c.blue;
        if (!layout.withData)
            continue;
        const TexelData t = dataOf(pixel);
        p.count = t.count;
        p.fraction = t.fraction;
        p.deX = t.deX;
        p.deY = t.deY;
        p.phase = t.phase;
    }
}

namespace {

// Rows converted as they come and handed to an EXR writer a band at a
// time: OpenEXR compresses a band's blocks on all the request's threads,
// but one row at a time would keep them on one.
class ExrRows {
public:
    ExrRows(const RenderRequest& request, std::string fileName)
        : ExrRows(request, threadsOrCores(request.threads), std::move(fileName)) {}

    // Takes the band's buffer here, where a failure can be told: put() runs
    // in the PNG encoder's row callback, which may not throw.
    bool start(std::FILE* out, const RenderRequest& request, const std::string& view) {
        if (!writer.start(out, request.width, request.height, request.exrChannels, view, why))
            return failed();
        try {
            pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bandRows));
        } catch (const std::bad_alloc&) {
            why = "image too large for memory";
            return failed();
        }
        return true;
    }
    bool put(const int* values) {
        const std::size_t at = static_cast<std::size_t>(buffered) * static_cast<std::size_t>(width);
        toExrRow(layout, values, width, pixels.data() + at);
        return ++buffered < bandRows || flush();
    }
    bool finish() { return (buffered == 0 || flush()) && (writer.finish(why) || failed()); }
    const std::string& error() const { return failure; }

private:
    ExrRows(const RenderRequest& request, int threads, std::string fileName)
        : writer(threads), layout(layoutFor(request)), width(request.width),
          bandRows(std::min(request.height, exrBandRows(request.width, threads))),
          name(std::move(fileName)) {}

    bool flush() {
        const int rows = buffered;
        buffered = 0;
        return writer.writeRows(pixels.data(), rows, why) || failed();
    }
    bool failed() {
        failure = "cannot write " + name + ": " + why;
        return false;
    }

    ExrWriter writer;
    PixelLayout layout;
    int width, bandRows;
    int buffered = 0; // rows in `pixels` not yet handed over
    std::vector<ExrPixel> pixels;
    std::string name, why, failure;
};

// What the PNG encoder's row callback needs; each row goes to the EXR
// beside it too, if there is one.
struct PngRows {
    ImageRows& rows;
    const PictureColours& colours;
    PixelLayout layout;
    int width;
    int depth;
    ExrRows* beside;
    std::vector<unsigned char> bytes;

    static const unsigned char* row(void* context, int r) {
        auto* self = static_cast<PngRows*>(context);
        const int* values = self->rows.row(r);
        if (!values || (self->beside && !self->beside->put(values)))
            return nullptr;
        if (self->depth == 16)
            toPngRow16(self->layout, values, self->width, self->bytes.data());
        else
            toPngRow8(self->colours, self->layout, values, self->width, self->bytes.data());
        return self->bytes.data();
    }
};

// Why the PNG could not be written, from whichever part gave up.
std::string pngFailure(const ImageRows& rows, int writeErrno, const std::string& output) {
    if (!rows.error().empty())
        return rows.error();
    const std::string why = writeErrno != 0 ? std::strerror(writeErrno) : "";
    return "cannot write " + output + (why.empty() ? "" : ": " + why);
}

bool encodePng(const RenderRequest& request, std::FILE* out, ImageRows& rows,
               const PictureColours& colours, const std::string& title, const std::string& view,
               ExrRows* beside, std::string& error) {
    PngRows source{rows,          colours, layoutFor(request), request.width, request.pngDepth,
                   beside, {}};
    source.bytes.resize(static_cast<std::size_t>(request.width) *
                        static_cast<std::size_t>(request.pngDepth / 8 * 3));
    const PngTextEntry viewText{"View", view.c_str()};
    RgbRowSource image{request.width, request.height, PngRows::row, &source};
    image.bitDepth = request.pngDepth;
    PngBands bands;
    bands.threads = threadsOrCores(request.threads);
    errno = 0;
    if (writeRgbPngInBands(out, title.c_str(), image, &viewText, 1, bands))
        return !beside || beside->finish() || (error = beside->error(), false);
    error = beside && !beside->error().empty()
                ? beside->error()
                : pngFailure(rows, errno, request.outputName());
    return false;
}

bool encodeExr(const RenderRequest& request, std::FILE* out, ImageRows& rows,
               const std::string& view, std::string& error) {
    ExrRows exr(request, request.output);
    bool written = exr.start(out, request, view);
    for (int r = 0; written && r < request.height; ++r) {
        const int* values = rows.row(r);
        if (!values) {
            error = rows.error();
            return false;
        }
        written = exr.put(values);
    }
    if (written && exr.finish())
        return true;
    error = exr.error();
    return false;
}

} // namespace

bool encodeImage(const RenderRequest& request, std::FILE* out, ImageRows& rows,
                 const PictureColours& colours, const std::string& title,
                 const std::string& view, std::string& error, std::FILE* exrBeside) {
    if (!rows.allocate()) {
        error = rows.error();
        return false;
    }
    if (request.exrOutput())
        return encodeExr(request, out, rows, view, error);
    if (!exrBeside)
        return encodePng(request, out, rows, colours, title, view, nullptr, error);
    ExrRows beside(request, request.exrBeside);
    if (!beside.start(exrBeside, request, view)) {
        error = beside.error();
        return false;
    }
    return encodePng(request, out, rows, colours, title, view, &beside, error);
}
