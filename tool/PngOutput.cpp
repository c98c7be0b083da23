// PNG outputs: rows of pixel values into PNG bytes as the encoder asks for them.
#include "tool/PngOutput.h"

#include "fractal/plain/BatchEvaluator.h"
#include "fractal/colouring/LinearLight.h"
#include "snapshot/ParallelPng.h"

#include <cerrno>
#include <cstring>
#include <vector>

using namespace pixelvalues;

// Converts rows of pixel values to RGB bytes while the PNG encoder pulls them. writePng wraps the
// image's rows in a PngRows and passes its static row function as the callback; each call fetches
// one row, converts it at the requested depth into a shared buffer and returns that buffer. The
// layout must already suit the depth, which pngNeeds arranges, because the 16-bit conversion reads
// three floats a pixel without checking.
void toPngRow8(const PictureColours& colours, const PixelLayout& layout, const int* values,
               int width, unsigned char* rgb) {
    const std::size_t w = static_cast<std::size_t>(width);
    // A compact pixel is a single int, not three floats, so the picture's colours turn it into
    // RGB.
    if (!layout.linear) {
        colours.toRgb(values, w, rgb);
        return;
    }
    // The stride is 3 ints, or 8 with escape data, which is thereby skipped.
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
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
            rgb[x * 6 + static_cast<std::size_t>(k) * 2] =
                static_cast<unsigned char>(words[k] >> 8);
            rgb[x * 6 + static_cast<std::size_t>(k) * 2 + 1] =
                static_cast<unsigned char>(words[k] & 0xff);
        }
    }
}

void pngNeeds(const RenderRequest& request, PixelLayout& layout) {
    // Keeps a linear layout already chosen for another reason, even at 8 bits.
    layout.linear = layout.linear || request.pngDepth == 16;
    layout.interpolated = request.pngDepth == 16;
}

namespace {

// What the PNG encoder's row callback needs.
struct PngRows {
    ImageRows& rows;
    const PictureColours& colours;
    PixelLayout layout;
    int width;
    int depth;
    // Holds one converted row; the next call overwrites it.
    std::vector<unsigned char> bytes;

    static const unsigned char* row(void* context, int r) {
        auto* self = static_cast<PngRows*>(context);
        const int* values = self->rows.row(r);
        if (!values)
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
    // The rows' own error comes first, as a missing row also stops the encoder and errno need not
    // explain that.
    if (!rows.error().empty())
        return rows.error();
    const std::string why = writeErrno != 0 ? std::strerror(writeErrno) : "";
    return "cannot write " + output + (why.empty() ? "" : ": " + why);
}

} // namespace

bool writePng(const ImageToWrite& image, std::string& error) {
    const RenderRequest& request = image.request;
    PngRows source{image.rows, image.colours, image.layout, request.width, request.pngDepth, {}};
    // Three bytes a pixel at 8 bits, six at 16: 1024 pixels take 6144 bytes at 16.
    source.bytes.resize(static_cast<std::size_t>(request.width) *
                        static_cast<std::size_t>(request.pngDepth / 8 * 3));
    const PngTextEntry viewText{"View", image.view.c_str()};
    RgbRowSource rgb{request.width, request.height, PngRows::row, &source};
    rgb.bitDepth = request.pngDepth;
    PngBands bands;
    bands.threads = threadsOrCores(request.threads);
    // Cleared so that an earlier call's errno is not reported as this write's reason.
    errno = 0;
    if (writeRgbPngInBands(image.out, image.title.c_str(), rgb, &viewText, 1, bands))
        return true;
    error = pngFailure(image.rows, errno, request.outputName());
    return false;
}
