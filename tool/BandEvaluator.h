// Evaluation of image rows into palette indexes, through the engine the picture needs.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/PictureColours.h"
#include "fractal/deep/DeepReference.h"
#include "fractal/engine/Engine.h"
#include "tool/PixelSampler.h"
#include "tool/PixelValues.h"

#include <memory>
#include <string>
#include <vector>

// Rows of an image handed to a texel evaluator as one texel run each.
class RowEvaluator {
public:
    explicit RowEvaluator(TexelEvaluator& evaluator) : texels(evaluator) {}
    // Rows of values as `colours` makes them (palette indexes, or packed
    // colours of the colouring stage, whose data `data` evaluates), in the
    // compact form; in any other `layout`, its pixels from their samples.
    RowEvaluator(Engine& engine, const PictureColours* pictureColours,
                 PixelLayout layout = PixelLayout{});

    // Rows firstRow .. firstRow + rowCount - 1 of a `width`-pixel-wide
    // image, row after row into `values`: each pixel's values (one in the
    // compact form, its index or colour) at its column and row.
    void evaluate(const EvalParams& params, int width, int firstRow, int rowCount, int* values);

private:
    TexelEvaluator& texels;
    TexelDataEvaluator* data = nullptr;
    const PictureColours* colours = nullptr;
    std::vector<TexelRun> runs;
    std::unique_ptr<PixelSampler> sampler; // beyond the compact form
};

// The evaluator of a render on `threads` threads: one engine of that many,
// run by the thread that works ahead of the PNG encoder. The encoder's own
// thread only pulls rows and hands bands of them to compress, so it takes
// no share of the evaluation: a slice it evaluated alone would take `threads`
// times as long as one of the engine's, and hold back every slice after it.
class BandEvaluator {
public:
    // The engine the picture needs; 0 threads means one per core. Throws
    // std::system_error when the threads cannot be started. A deep picture
    // takes its orbits from `orbits` where it can (engineFor).
    BandEvaluator(const Picture& picture, int threads,
                  std::shared_ptr<const DeepReference> orbits = nullptr,
                  const PictureColours* colours = nullptr, PixelLayout layout = PixelLayout{});
    ~BandEvaluator();
    BandEvaluator(const BandEvaluator&) = delete;
    BandEvaluator& operator=(const BandEvaluator&) = delete;

    // The engine, to be prepared before any row.
    Engine& engine() { return *aheadEngine; }
    RowEvaluator& ahead() { return *aheadSide; }

    int threadCount() const { return threads; }
    // The instruction set, or the deep engine and its reference.
    std::string engineName() const { return aheadEngine->description(); }

private:
    int threads;
    std::unique_ptr<Engine> aheadEngine;
    std::unique_ptr<RowEvaluator> aheadSide;
};
