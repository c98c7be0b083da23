// The image's RGB rows, produced band by band while the PNG encoder consumes them.
#include "tool/BandPipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace {

// A quarter of a million pixels: thread starts cost nothing against that,
// and a 16384-pixel-wide poster still reports progress every 16 rows.
constexpr size_t pixelsPerBand = size_t{1} << 18;

bool multiply(size_t a, size_t b, size_t& product) {
    if (b != 0 && a > SIZE_MAX / b)
        return false;
    product = a * b;
    return true;
}

} // namespace

BandPipeline::BandPipeline(const EvalParams& evalParams, const PaletteEntry* colours, int w,
                           int h, BandEvaluator& bandEvaluator, IndexDump indexDump,
                           Progress& bar)
    : params(evalParams), palette(colours), width(w), height(h), evaluator(bandEvaluator),
      dump(std::move(indexDump)), progress(bar) {}

BandPipeline::~BandPipeline() {
    if (evaluation.valid())
        evaluation.wait();
}

bool BandPipeline::allocate() {
    const size_t rows = std::clamp<size_t>(pixelsPerBand / static_cast<size_t>(width), 1,
                                           static_cast<size_t>(height));
    bandRows = static_cast<int>(rows);
    size_t pixels = 0, rgbBytes = 0, dumpSize = 0;
    if (!multiply(static_cast<size_t>(width), rows, pixels) || !multiply(pixels, 3, rgbBytes) ||
        !multiply(pixels, 2, dumpSize)) {
        failure = "image too large for memory";
        return false;
    }
    try {
        evaluator.reserve(pixels);
        indexes.resize(pixels);
        rgb.resize(rgbBytes);
        if (dump.file)
            dumpBytes.resize(dumpSize);
    } catch (const std::bad_alloc&) {
        failure = "image too large for memory: a band of " + std::to_string(rows) +
                  " rows needs " + std::to_string((pixels * 25) >> 20) + " MiB";
        return false;
    }
    return true;
}

const unsigned char* BandPipeline::row(int r) {
    // Called from inside libpng: no exception may pass through its C frames.
    try {
        if (r == 0)
            startBand(0);
        if (r == bandEnd && !finishBand())
            return nullptr;
        return rgb.data() + static_cast<size_t>(r - bandStart) * static_cast<size_t>(width) * 3;
    } catch (const std::exception& e) {
        failure = std::string("render failed: ") + e.what();
        return nullptr;
    }
}

void BandPipeline::startBand(int firstRow) {
    const int rows = std::min(bandRows, height - firstRow);
    auto task = [this, firstRow, rows] {
        evaluator.evaluate(params, width, firstRow, rows, indexes.data());
    };
    try {
        evaluation = std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        // No thread to spare: evaluate when the band is needed.
        evaluation = std::async(std::launch::deferred, task);
    }
}

// Waits for the band in flight, colours it and starts the next one.
bool BandPipeline::finishBand() {
    evaluation.get();
    bandStart = bandEnd;
    bandEnd = std::min(bandStart + bandRows, height);
    const size_t count = static_cast<size_t>(bandEnd - bandStart) * static_cast<size_t>(width);
    if (dump.file && !dumpIndexes(count))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const PaletteEntry& colour = palette[indexes[i]];
        rgb[i * 3] = colour.red;
        rgb[i * 3 + 1] = colour.green;
        rgb[i * 3 + 2] = colour.blue;
    }
    if (bandEnd < height)
        startBand(bandEnd);
    progress.update(bandEnd, height);
    return true;
}

// Little-endian whatever the machine, so that dumps compare across machines.
bool BandPipeline::dumpIndexes(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        dumpBytes[i * 2] = static_cast<unsigned char>(indexes[i] & 0xff);
        dumpBytes[i * 2 + 1] = static_cast<unsigned char>(indexes[i] >> 8);
    }
    if (std::fwrite(dumpBytes.data(), 1, count * 2, dump.file) == count * 2)
        return true;
    failure = "cannot write " + dump.name + ": " + std::strerror(errno);
    return false;
}
