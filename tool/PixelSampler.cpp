// Pixels as the mean of their samples in linear light, with the middle sample's escape data where it is kept.
#include "tool/PixelSampler.h"

#include "fractal/Palette.h"

#include <algorithm>

namespace {

// About a quarter of a million samples a call: enough for every thread of
// the engine, and a few megabytes of texel data whatever the image's width.
constexpr std::size_t samplesPerCall = std::size_t{1} << 18;

// Scales the estimate in place, so it must run once on each texel: addColumns does it in the
// staged modes, evaluateMiddleData in the palette modes. With 4 samples a side, a deX of 8 becomes
// 2.
void measureInPixels(TexelData* texels, std::size_t count, int samples) {
    if (samples == 1)
        return;
    const float scale = 1.0f / static_cast<float>(samples);
    for (std::size_t i = 0; i < count; ++i) {
        texels[i].deX *= scale;
        texels[i].deY *= scale;
    }
}

// Widened before multiplying: 50000 x 50000 would overflow a 32-bit int.
std::size_t product(int a, int b) {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(b);
}

} // namespace

// The evaluators and colours are kept by reference, so they must outlive the sampler. Without a
// pool there is still one colour buffer, for the calling thread.
PixelSampler::PixelSampler(TexelEvaluator& indexEval, TexelDataEvaluator& dataEval,
                           const PictureColours& colours, PixelLayout pixelLayout,
                           WorkerPool* workers)
    : indexEvaluator(indexEval), dataEvaluator(dataEval), pictureColours(colours),
      layout(pixelLayout), pool(workers),
      workerColours(static_cast<std::size_t>(workers ? workers->size() : 1)) {
    if (!colours.staged())
        for (int i = 0; i < paletteSize; ++i)
            paletteLinear.push_back(colours.paletteColour(i));
}

// `values` must have room for width * rowCount * layout.valuesPerPixel() ints.
void PixelSampler::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                            int* values) {
    const std::size_t pixels = product(width, rowCount);
    // Cleared on each call, since addColumns only ever adds to the sums.
    sums.assign(pixels, LinearSum{});
    if (layout.withData)
        kept.assign(pixels, TexelData{});
    const int n = layout.samples;
    // At 4000 pixels and 4 samples a side, a sample row is 16000 long and a call takes 16 rows. A
    // row longer than samplesPerCall still goes through, one a call.
    const int rowsPerCall =
        static_cast<int>(std::max<std::size_t>(1, samplesPerCall / product(width, n)));
    const int sampleRowCount = rowCount * n;
    // A chunk may end inside a pixel row: with 3 samples a side and 16 rows a call, the first
    // chunk leaves pixel row 5 with one sample row of three, and the next adds the other two.
    for (int s = 0; s < sampleRowCount; s += rowsPerCall)
        evaluateChunk(params, Chunk{width, firstRow, s, std::min(rowsPerCall, sampleRowCount - s)});
    if (layout.withData && !pictureColours.staged())
        evaluateMiddleData(params, width, firstRow, rowCount);
    finish(width, rowCount, values);
}

void PixelSampler::evaluateChunk(const EvalParams& params, const Chunk& chunk) {
    const int n = layout.samples;
    const int sampleWidth = chunk.width * n;
    runs.clear();
    for (int r = 0; r < chunk.count; ++r)
        runs.push_back(TexelRun{0, chunk.firstRow * n + chunk.first + r, 1, sampleWidth});
    const std::size_t samples = product(sampleWidth, chunk.count);
    // One evaluation serves both the colouring and the kept data, so it asks for what either
    // needs.
    if (pictureColours.staged()) {
        texels.resize(samples);
        dataEvaluator.evaluateData(
            params, runs.data(), chunk.count,
            pictureColours.needs() | (layout.withData ? layout.dataNeeds : 0), texels.data());
    } else {
        indexes.resize(samples);
        indexEvaluator.evaluate(params, runs.data(), chunk.count, indexes.data());
    }
    // The widest range is width / workers rounded up, which the + 1 below covers: 10 columns over
    // 4 workers split as 2, 3, 2, 3.
    const int workers = static_cast<int>(workerColours.size());
    // Taken here, where a failure can be reported: the workers may not throw.
    for (std::vector<LinearColour>& buffer : workerColours)
        buffer.resize(product(chunk.width / workers + 1, n));
    // The ranges meet without overlapping, so no two workers touch the same pixel and the sums
    // need no lock. With more workers than columns, some ranges are empty.
    const auto job = [&](int worker) {
        const int begin = chunk.width * worker / workers;
        const int end = chunk.width * (worker + 1) / workers;
        if (begin < end)
            addColumns(chunk, begin, end, workerColours[static_cast<std::size_t>(worker)]);
    };
    if (pool)
        pool->run(job);
    else
        job(0);
}

// Colours the samples of pixel columns firstColumn .. endColumn - 1 in the
// chunk's rows and adds them to their pixels.
void PixelSampler::addColumns(const Chunk& chunk, int firstColumn, int endColumn,
                              std::vector<LinearColour>& colours) {
    const int n = layout.samples;
    const std::size_t sampleWidth = product(chunk.width, n);
    const std::size_t first = product(firstColumn, n), count = product(endColumn - firstColumn, n);
    for (int r = 0; r < chunk.count; ++r) {
        const std::size_t rowStart = static_cast<std::size_t>(r) * sampleWidth + first;
        const int bandSampleRow = chunk.first + r;
        if (pictureColours.staged()) {
            TexelData* row = texels.data() + rowStart;
            // Must come before both the colouring and the copy to `kept`, which takes the scaled
            // values.
            measureInPixels(row, count, n);
            pictureColours.linear(row, count, colours.data(), layout.interpolated);
            if (layout.withData && bandSampleRow % n == layout.middleSample()) {
                TexelData* out = kept.data() + product(bandSampleRow / n, chunk.width);
                const std::size_t middle = static_cast<std::size_t>(layout.middleSample());
                // `row` begins at firstColumn while `out` begins at column 0, hence the
                // subtraction on one side only.
                for (int x = firstColumn; x < endColumn; ++x)
                    out[x] = row[product(x - firstColumn, n) + middle];
            }
        } else {
            const int* row = indexes.data() + rowStart;
            for (std::size_t i = 0; i < count; ++i)
                colours[i] = paletteLinear[static_cast<std::size_t>(row[i])];
        }
        // Integer division sends n successive sample rows to the same row of pixels.
        LinearSum* pixel = sums.data() + product(bandSampleRow / n, chunk.width) +
                           static_cast<std::size_t>(firstColumn);
        const LinearColour* c = colours.data();
        for (int x = firstColumn; x < endColumn; ++x, ++pixel)
            for (int i = 0; i < n; ++i)
                pixel->add(*c++);
    }
}

// The palette modes' engines give indexes, not data: the middle samples'
// data is evaluated on its own, one sample in samples x samples.
void PixelSampler::evaluateMiddleData(const EvalParams& params, int width, int firstRow,
                                      int rowCount) {
    const int n = layout.samples;
    const int middle = layout.middleSample();
    runs.clear();
    // Steps n samples at a time, one texel a pixel: with n 3 and middle 1, image row 10 reads
    // sample row 31 at columns 1, 4, 7 and on.
    for (int r = 0; r < rowCount; ++r)
        runs.push_back(TexelRun{middle, (firstRow + r) * n + middle, n, width});
    dataEvaluator.evaluateData(params, runs.data(), rowCount, layout.dataNeeds, kept.data());
    measureInPixels(kept.data(), kept.size(), n);
}

void PixelSampler::finish(int width, int rowCount, int* values) const {
    const std::size_t perPixel = static_cast<std::size_t>(layout.valuesPerPixel());
    // A pixel's sum holds n x n samples, 9 for 3 a side.
    const int samples = layout.samples * layout.samples;
    const std::size_t pixels = product(width, rowCount);
    for (std::size_t i = 0; i < pixels; ++i) {
        int* pixel = values + i * perPixel;
        pixelvalues::putColour(pixel, sums[i].mean(samples));
        if (layout.withData)
            pixelvalues::putData(pixel, kept[i]);
    }
}
