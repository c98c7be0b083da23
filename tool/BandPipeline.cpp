// The image's RGB rows, evaluated ahead on other threads while the PNG encoder consumes them.
#include "tool/BandPipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace {

// Every thread evaluates every slice, and the threads wait for one another
// at each slice's end, so slices are large: 262,144 pixels at most (a
// 16384-pixel-wide poster still reports progress every 16 rows), yet an
// image has at least 32 of them, so that the encoder starts soon and the
// last slice, which nothing overlaps, is short.
constexpr size_t maxPixelsPerSlice = size_t{1} << 18;
constexpr size_t leastSlices = 32;

// Whole rows, at least one; a row costs `rowSamples` evaluations.
size_t rowsPerSlice(size_t rowSamples, size_t height) {
    const size_t spread = rowSamples * height / leastSlices;
    return std::clamp<size_t>(std::min(maxPixelsPerSlice, spread) / rowSamples, 1, height);
}

// About a million pixels held in slices, 8 slices at most: enough for the
// evaluation to run ahead through rows that cost more to evaluate than to
// encode, and to catch up in those that cost less.
constexpr size_t pixelsHeld = size_t{1} << 20;
constexpr size_t maxSlicesHeld = 8;

bool multiply(size_t a, size_t b, size_t& product) {
    if (b != 0 && a > SIZE_MAX / b)
        return false;
    product = a * b;
    return true;
}

} // namespace

BandPipeline::BandPipeline(const EvalParams& evalParams, PixelLayout pixelLayout, int w, int h,
                           BandEvaluator& bandEvaluator, IndexDump indexDump, Progress& bar)
    : params(evalParams), layout(pixelLayout), width(w), height(h), evaluator(bandEvaluator),
      dump(std::move(indexDump)), progress(bar) {}

BandPipeline::~BandPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (aheadThread.joinable())
        aheadThread.join();
}

bool BandPipeline::allocate() {
    const size_t side = static_cast<size_t>(layout.samples);
    const size_t rows =
        rowsPerSlice(static_cast<size_t>(width) * side * side, static_cast<size_t>(height));
    sliceRows = static_cast<int>(rows);
    sliceCount = static_cast<int>((static_cast<size_t>(height) + rows - 1) / rows);
    size_t pixels = 0, values = 0, dumpSize = 0;
    if (!multiply(static_cast<size_t>(width), rows, pixels) ||
        !multiply(pixels, static_cast<size_t>(layout.valuesPerPixel()), values) ||
        !multiply(pixels, 2, dumpSize)) {
        failure = "image too large for memory";
        return false;
    }
    const size_t held = std::clamp<size_t>(pixelsHeld / pixels, 2, maxSlicesHeld);
    try {
        slices.resize(std::min(held, static_cast<size_t>(sliceCount)));
        for (Slice& slice : slices)
            slice.values.resize(values);
        if (dump.file)
            dumpBytes.resize(dumpSize);
    } catch (const std::bad_alloc&) {
        failure = "image too large for memory: " + std::to_string(slices.size()) + " slices of " +
                  std::to_string(rows) + " rows need " +
                  std::to_string((values * slices.size() * 4 + dumpSize) >> 20) + " MiB";
        return false;
    }
    return true;
}

const int* BandPipeline::row(int r) {
    // Called from inside libpng: no exception may pass through its C frames.
    try {
        if (r == 0)
            start();
        if (r == sliceEnd && !nextSlice())
            return nullptr;
        const Slice& slice = slices[static_cast<size_t>(current) % slices.size()];
        return slice.values.data() + static_cast<size_t>(r - sliceStart) *
                                         static_cast<size_t>(width) *
                                         static_cast<size_t>(layout.valuesPerPixel());
    } catch (const std::exception& e) {
        failure = std::string("render failed: ") + e.what();
        return nullptr;
    }
}

void BandPipeline::start() {
    try {
        aheadThread = std::thread(&BandPipeline::runAhead, this);
    } catch (const std::system_error&) {
        // No thread to spare: the encoder's thread evaluates every slice.
    }
}

// The next slice to evaluate, if its buffer is free.
bool BandPipeline::claim(int& slice) {
    if (unclaimed >= sliceCount || unclaimed >= released + static_cast<int>(slices.size()))
        return false;
    slice = unclaimed++;
    return true;
}

void BandPipeline::runAhead() {
    RowEvaluator& rows = evaluator.ahead();
    std::unique_lock<std::mutex> lock(mutex);
    const int held = static_cast<int>(slices.size());
    for (;;) {
        changed.wait(lock, [&] {
            return stopping || unclaimed >= sliceCount || unclaimed < released + held;
        });
        int slice = 0;
        if (stopping || !claim(slice))
            return;
        lock.unlock();
        try {
            evaluateSlice(slice, rows);
        } catch (const std::exception& e) {
            lock.lock();
            aheadFailure = std::string("render failed: ") + e.what();
            changed.notify_all();
            return;
        }
        lock.lock();
        slices[static_cast<size_t>(slice) % slices.size()].done = slice;
        changed.notify_all();
    }
}

void BandPipeline::evaluateSlice(int slice, RowEvaluator& rows) {
    Slice& s = slices[static_cast<size_t>(slice) % slices.size()];
    const int firstRow = slice * sliceRows;
    const int rowCount = std::min(sliceRows, height - firstRow);
    rows.evaluate(params, width, firstRow, rowCount, s.values.data());
}

// Hands the current slice back for reuse and waits for the next one.
bool BandPipeline::nextSlice() {
    const int next = current + 1;
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = next;
    }
    changed.notify_all();
    if (!waitFor(next))
        return false;
    current = next;
    sliceStart = sliceEnd;
    sliceEnd = std::min(sliceStart + sliceRows, height);
    const size_t count = static_cast<size_t>(sliceEnd - sliceStart) * static_cast<size_t>(width);
    if (dump.file && !dumpIndexes(slices[static_cast<size_t>(current) % slices.size()], count))
        return false;
    progress.update(sliceEnd, height);
    return true;
}

// Waits until `slice` is done; without a thread ahead, evaluates it here.
bool BandPipeline::waitFor(int slice) {
    RowEvaluator* rows = aheadThread.joinable() ? nullptr : &evaluator.ahead();
    const Slice& wanted = slices[static_cast<size_t>(slice) % slices.size()];
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!aheadFailure.empty()) {
            failure = aheadFailure;
            return false;
        }
        if (wanted.done == slice)
            return true;
        int claimed = 0;
        if (rows != nullptr && claim(claimed)) {
            lock.unlock();
            evaluateSlice(claimed, *rows);
            lock.lock();
            slices[static_cast<size_t>(claimed) % slices.size()].done = claimed;
            continue;
        }
        changed.wait(lock);
    }
}

// Little-endian whatever the machine, so that dumps compare across machines.
bool BandPipeline::dumpIndexes(const Slice& slice, size_t count) {
    return writeIndexes(dump, slice.values.data(), count, dumpBytes, failure);
}

void colourIndexes(const PaletteEntry* palette, const int* indexes, size_t count,
                   unsigned char* rgb) {
    for (size_t i = 0; i < count; ++i) {
        const PaletteEntry& colour = palette[indexes[i]];
        rgb[i * 3] = colour.red;
        rgb[i * 3 + 1] = colour.green;
        rgb[i * 3 + 2] = colour.blue;
    }
}

bool writeIndexes(const IndexDump& dump, const int* indexes, size_t count,
                  std::vector<unsigned char>& bytes, std::string& error) {
    bytes.resize(std::max(bytes.size(), count * 2));
    for (size_t i = 0; i < count; ++i) {
        bytes[i * 2] = static_cast<unsigned char>(indexes[i] & 0xff);
        bytes[i * 2 + 1] = static_cast<unsigned char>(indexes[i] >> 8);
    }
    if (std::fwrite(bytes.data(), 1, count * 2, dump.file) == count * 2)
        return true;
    error = "cannot write " + dump.name + ": " + std::strerror(errno);
    return false;
}
