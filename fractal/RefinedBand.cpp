// One band of texel rows antialiased: its samples evaluated, coloured and averaged in linear light.
#include "fractal/RefinedBand.h"

#include "fractal/SampleGrid.h"

#include <cstddef>

namespace {

// Antialiases a band by evaluating k by k samples for each texel, where k is the band's pass, and
// averaging their colours. The samples are evaluated row by row on a grid k times finer, turned
// into linear light, summed per texel and written as opaque sRGB bytes. The buffers between these
// steps belong to the refiner and are overwritten by each band, so one refiner handles one band at
// a time.
std::size_t product(int a, int b) {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(b);
}

// The fine grid's estimates measured in the picture's texels: lines keep
// the width they have unrefined.
void measureInTexels(std::vector<TexelData>& data, float scale) {
    for (TexelData& t : data) {
        t.deX /= scale;
        t.deY /= scale;
    }
}

} // namespace

// The order matters: average reads the samples that evaluate has just left.
void BandRefiner::refine(Engine& engine, const Picture& picture, const SampleColours& colours,
                         RefinedBand& band) {
    evaluate(engine, picture, colours, band);
    average(picture, band);
}

void BandRefiner::evaluate(Engine& engine, const Picture& picture, const SampleColours& colours,
                           const RefinedBand& band) {
    const int k = band.pass;
    runs.clear();
    // Rows of the fine grid: with k = 3, a band of 2 rows from row 10 covers fine rows 30 to 35.
    for (int y = band.firstRow * k; y < (band.firstRow + band.rowCount) * k; ++y)
        runs.push_back(sampleRow(picture, k, y));
    const std::size_t count = product(band.rowCount * k, picture.grid.columns * k);
    const EvalParams params = samplePicture(picture, k).params;
    const int runCount = static_cast<int>(runs.size());
    samples.resize(count);
    if (!colours.named()) {
        indexes.resize(count);
        engine.evaluate(params, runs.data(), runCount, indexes.data());
        // Indexes cannot be averaged, since the mean of two indexes may be an unrelated colour, so
        // each becomes a colour first.
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = colours.ofIndex(indexes[i]);
        return;
    }
    data.resize(count);
    engine.evaluateData(params, runs.data(), runCount, colours.needs(), data.data());
    // Has to come before the colouring, which reads these estimates: at a scale of 4, an estimate
    // of 8 becomes 2.
    measureInTexels(data, sampleScale(picture, k));
    colours.ofData(data.data(), static_cast<int>(count), samples.data());
}

void BandRefiner::average(const Picture& picture, RefinedBand& band) {
    const int k = band.pass, columns = picture.grid.columns;
    const int sampleColumns = columns * k;
    // Sets every sum back to zero, as the buffer still holds the previous band's.
    sums.assign(product(band.rowCount, columns), LinearSum{});
    for (int y = 0; y < band.rowCount * k; ++y) {
        // Integer division sends k fine rows to the same texel row: with k = 3, fine rows 0 to 2
        // add to row 0.
        LinearSum* row = sums.data() + product(y / k, columns);
        const LinearColour* sample = samples.data() + product(y, sampleColumns);
        for (int c = 0; c < columns; ++c)
            for (int i = 0; i < k; ++i)
                row[c].add(*sample++);
    }
    band.pixels.resize(sums.size() * 4);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // Each sum has taken k samples from each of k rows. The mean is encoded as sRGB only now,
        // because averaging encoded bytes would give a different brightness.
        const LinearColour mean = sums[i].mean(k * k);
        unsigned char* p = band.pixels.data() + i * 4;
        p[0] = srgbByte(mean.red);
        p[1] = srgbByte(mean.green);
        p[2] = srgbByte(mean.blue);
        p[3] = 255;
    }
}
