// Pixels as the mean of their samples in linear light, with the middle sample's escape data where it is kept.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/colouring/LinearLight.h"
#include "fractal/PictureColours.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "fractal/engine/TexelEvaluator.h"
#include "fractal/engine/WorkerPool.h"
#include "tool/PixelValues.h"

#include <vector>

// The engine evaluates the samples' grid, `samples` times the image's along
// each side, a few sample rows a call, so that the memory a call takes does
// not grow with the samples a pixel has. Between its calls, the engine's
// own threads colour the samples and add them up, each a range of columns:
// a poster's millions of samples would otherwise be coloured on one. A sample's distance estimate is
// measured in pixels, not samples, before it is coloured: lines keep the
// width they have in a picture of one sample a pixel.
class PixelSampler {
public:
    // `workers`, the engine's threads, colour and add up the samples; with
    // none, the calling thread alone.
    PixelSampler(TexelEvaluator& indexes, TexelDataEvaluator& data, const PictureColours& colours,
                 PixelLayout layout, WorkerPool* workers);

    // Rows firstRow .. firstRow + rowCount - 1 of a `width`-pixel-wide
    // image, layout.valuesPerPixel() values a pixel.
    void evaluate(const EvalParams& params, int width, int firstRow, int rowCount, int* values);

private:
    // Sample rows `first` .. first + count - 1 of the band, whose pixels
    // start at row `firstRow`.
    struct Chunk {
        int width, firstRow, first, count;
    };

    void evaluateChunk(const EvalParams& params, const Chunk& chunk);
    void addColumns(const Chunk& chunk, int firstColumn, int endColumn,
                    std::vector<LinearColour>& colours);
    void evaluateMiddleData(const EvalParams& params, int width, int firstRow, int rowCount);
    void finish(int width, int rowCount, int* values) const;

    TexelEvaluator& indexEvaluator;
    TexelDataEvaluator& dataEvaluator;
    const PictureColours& pictureColours;
    PixelLayout layout;
    WorkerPool* pool;
    std::vector<LinearColour> paletteLinear; // the palette modes' colours
    std::vector<TexelRun> runs;
    std::vector<int> indexes;
    std::vector<TexelData> texels;
    std::vector<std::vector<LinearColour>> workerColours;
    std::vector<LinearSum> sums; // a pixel's sum of its samples
    std::vector<TexelData> kept; // a pixel's middle sample
};
