// Evaluation of image rows into palette indexes, through the plain batch evaluator or the deep one.
#pragma once

#include "fractal/deep/DeepReference.h"
#include "fractal/Evaluator.h"
#include "fractal/engine/TexelEvaluator.h"

#include <memory>
#include <string>
#include <vector>

// Rows of an image handed to a texel evaluator as one texel run each.
class RowEvaluator {
public:
    explicit RowEvaluator(TexelEvaluator& evaluator) : texels(evaluator) {}

    // Rows firstRow .. firstRow + rowCount - 1 of a `width`-pixel-wide
    // image, row after row into `indexes`: each pixel's index at its column
    // and row.
    void evaluate(const EvalParams& params, int width, int firstRow, int rowCount, int* indexes);

private:
    TexelEvaluator& texels;
    std::vector<TexelRun> runs;
};

// The evaluators of a render on `threads` threads. One thread runs ahead of
// the PNG encoder, with a pool of threads - 1 (at least itself); the
// encoder's own thread makes up the last one, evaluating with `encoderSide`
// only while it would otherwise wait for rows. So while the encoder works,
// it and the evaluation never ask for more than `threads` cores between
// them, and while it waits, every one of them evaluates. The split is the
// same for either engine.
class BandEvaluator {
public:
    // The plain evaluator, in the best instruction set. 0 threads means one
    // per core. Throws std::system_error when the threads cannot be started.
    explicit BandEvaluator(int threads);
    // The deep evaluator, measuring every pixel against `reference`.
    BandEvaluator(int threads, std::shared_ptr<const DeepReference> reference);
    ~BandEvaluator();
    BandEvaluator(const BandEvaluator&) = delete;
    BandEvaluator& operator=(const BandEvaluator&) = delete;

    RowEvaluator& ahead() { return *aheadSide; }
    // Null with one thread: the encoder's thread then only encodes.
    RowEvaluator* encoderSide() { return encoderHelp.get(); }

    int threadCount() const { return threads; }
    // The instruction set, or "deep engine".
    const std::string& engineName() const { return engine; }

private:
    void wrap(std::unique_ptr<TexelEvaluator> aheadTexels,
              std::unique_ptr<TexelEvaluator> encoderTexels);

    int threads;
    std::string engine;
    std::unique_ptr<TexelEvaluator> aheadTexels, encoderTexels;
    std::unique_ptr<RowEvaluator> aheadSide, encoderHelp;
};
