// Evaluation of image rows into palette indexes, through the engine the picture needs.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/colouring/PictureColours.h"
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

// The evaluators of a render on `threads` threads. One thread runs ahead of
// the PNG encoder, with an engine of threads - 1 threads (at least itself);
// the encoder's own thread makes up the last one, evaluating with
// `encoderSide` only while it would otherwise wait for rows. So while the
// encoder works, it and the evaluation never ask for more than `threads`
// cores between them, and while it waits, every one of them evaluates. The
// split is the same for either engine.
class BandEvaluator {
public:
    // The engine the picture needs, for the thread that runs ahead: threads
    // - 1 of them, or 1. 0 threads means one per core. Throws
    // std::system_error when the threads cannot be started. A deep picture
    // takes its orbits from `orbits` where it can (engineFor).
    BandEvaluator(const Picture& picture, int threads,
                  std::shared_ptr<const DeepReference> orbits = nullptr,
                  const PictureColours* colours = nullptr, PixelLayout layout = PixelLayout{});
    ~BandEvaluator();
    BandEvaluator(const BandEvaluator&) = delete;
    BandEvaluator& operator=(const BandEvaluator&) = delete;

    // The engine that runs ahead, to be prepared before any row.
    Engine& engine() { return *aheadEngine; }
    // Once the engine is prepared: the encoder's side, sharing its preparation.
    void startEncoderSide();

    RowEvaluator& ahead() { return *aheadSide; }
    // Null with one thread: the encoder's thread then only encodes.
    RowEvaluator* encoderSide() { return encoderHelp.get(); }

    int threadCount() const { return threads; }
    // The instruction set, or the deep engine and its reference.
    std::string engineName() const { return aheadEngine->description(); }

private:
    int threads;
    const PictureColours* colours;
    PixelLayout layout;
    std::unique_ptr<Engine> aheadEngine, encoderEngine;
    std::unique_ptr<RowEvaluator> aheadSide, encoderHelp;
};
