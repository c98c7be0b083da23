// One band of texel rows antialiased: its samples evaluated, coloured and averaged in linear light.
#pragma once

#include "fractal/SampleColours.h"
#include "fractal/colouring/LinearLight.h"
#include "fractal/engine/Engine.h"

#include <vector>

// Rows firstRow .. firstRow + rowCount - 1 of a picture refined by pass k:
// every texel the mean of its k x k samples, opaque, 4 bytes a texel.
struct RefinedBand {
    int pass = 0;
    int firstRow = 0, rowCount = 0;
    std::vector<unsigned char> pixels;
};

// Keeps its buffers from band to band, so that a band allocates nothing
// once they have grown.
class BandRefiner {
public:
    // `engine` must be prepared for samplePicture(picture, band.pass), and
    // nothing else may call it meanwhile. Where it was cancelled on the way
    // the band's pixels are incomplete.
    void refine(Engine& engine, const Picture& picture, const SampleColours& colours,
                RefinedBand& band);

private:
    void evaluate(Engine& engine, const Picture& picture, const SampleColours& colours,
                  const RefinedBand& band);
    void average(const Picture& picture, RefinedBand& band);

    std::vector<TexelRun> runs;
    std::vector<int> indexes;
    std::vector<TexelData> data;
    std::vector<LinearColour> samples;
    std::vector<LinearSum> sums;
};
