// EXR outputs: rows of pixel values into EXR pixels, handed to the writer a band at a time.
#include "tool/ExrOutput.h"

#include "fractal/plain/BatchEvaluator.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace pixelvalues;

// Converts rows of pixel values into EXR pixels and hands them to the EXR writer in bands, both
// when the EXR is the output itself and when it accompanies another format. The needs functions
// settle the layout before any row is made, and the row conversion later strides through the
// values by that same layout. An ExrRows expects start(), then put() once per row from the top,
// then finish(); when one of them returns false, error() holds the message.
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

void exrNeeds(const RenderRequest& request, PixelLayout& layout) {
    layout.interpolated = true;
    exrBesideNeeds(request, layout);
}

void exrBesideNeeds(const RenderRequest& request, PixelLayout& layout) {
    const ExrChannels c = request.exrChannels;
    layout.linear = true;
    // A request for exrCount alone turns the data on but adds nothing to dataNeeds. The needs
    // below are or-ed in, so those another format's writer has already set are kept.
    layout.withData = (c & (exrCount | exrFraction | exrDistanceX | exrDistanceY | exrPhase)) != 0;
    if (c & exrFraction)
        layout.dataNeeds |= needsContinuous;
    if (c & (exrDistanceX | exrDistanceY))
        layout.dataNeeds |= needsDerivative;
    if (c & exrPhase)
        layout.dataNeeds |= needsPhase;
}

ExrRows::ExrRows(const RenderRequest& request, const PixelLayout& rowsLayout, std::string fileName)
    : ExrRows(request, rowsLayout, threadsOrCores(request.threads), std::move(fileName)) {}

// Takes the thread count already resolved, so that the writer and the band's size rest on the same
// number. A band is never taller than the image.
ExrRows::ExrRows(const RenderRequest& request, const PixelLayout& rowsLayout, int threads,
                 std::string fileName)
    : writer(threads), layout(rowsLayout), width(request.width),
      bandRows(std::min(request.height, exrBandRows(request.width, threads))),
      name(std::move(fileName)) {}

bool ExrRows::start(std::FILE* out, const RenderRequest& request, const std::string& view) {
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

// Copies the row into the band, so `values` need not outlive the call. With bandRows 32, the 32nd
// call finds buffered at 31, fills the last row and flushes.
bool ExrRows::put(const int* values) {
    const std::size_t at = static_cast<std::size_t>(buffered) * static_cast<std::size_t>(width);
    toExrRow(layout, values, width, pixels.data() + at);
    return ++buffered < bandRows || flush();
}

// Hands over the rows left from an unfilled band before closing: 100 rows in bands of 32 leave 4
// here, while 96 leave none and skip the flush.
bool ExrRows::finish() { return (buffered == 0 || flush()) && (writer.finish(why) || failed()); }

bool ExrRows::flush() {
    const int rows = buffered;
    // Reset before the write, so the next put() starts at the top of the band whatever the
    // outcome.
    buffered = 0;
    return writer.writeRows(pixels.data(), rows, why) || failed();
}

// Returns false in every case, so that `|| failed()` records the message and passes the failure on
// in one expression.
bool ExrRows::failed() {
    failure = "cannot write " + name + ": " + why;
    return false;
}

bool writeExr(const ImageToWrite& image, std::string& error) {
    ExrRows exr(image.request, image.layout, image.request.output);
    bool written = exr.start(image.out, image.request, image.view);
    for (int r = 0; written && r < image.request.height; ++r) {
        const int* values = image.rows.row(r);
        if (!values) {
            // The rows failed here, not the EXR, whose own error is still empty.
            error = image.rows.error();
            return false;
        }
        written = exr.put(values);
    }
    if (written && exr.finish())
        return true;
    error = exr.error();
    return false;
}
