// Evaluation of image rows into palette indexes, through the engine's batch evaluator.
#pragma once

#include "fractal/BatchEvaluator.h"
#include "fractal/Evaluator.h"

#include <memory>
#include <vector>

// Rows of an image handed to a batch evaluator as one texel run each.
class RowEvaluator {
public:
    // `threads` counts the calling thread. Throws std::system_error when
    // the threads cannot be started.
    explicit RowEvaluator(int threads) : batch(threads) {}

    // Rows firstRow .. firstRow + rowCount - 1 of a `width`-pixel-wide
    // image, row after row into `indexes`: exactly evaluatePoint's index for
    // each pixel's column and row.
    void evaluate(const EvalParams& params, int width, int firstRow, int rowCount, int* indexes);

    int threadCount() const { return batch.threadCount(); }
    InstructionSet instructionSet() const { return batch.instructionSet(); }

private:
    BatchEvaluator batch;
    std::vector<TexelRun> runs;
};

// The evaluators of a render on `threads` threads. One thread runs ahead of
// the PNG encoder, with a pool of threads - 1 (at least itself); the
// encoder's own thread makes up the last one, evaluating with `encoderSide`
// only while it would otherwise wait for rows. So while the encoder works,
// it and the evaluation never ask for more than `threads` cores between
// them, and while it waits, every one of them evaluates.
class BandEvaluator {
public:
    // 0 means one per core. Throws std::system_error when the threads
    // cannot be started.
    explicit BandEvaluator(int threads);

    RowEvaluator& ahead() { return *aheadSide; }
    // Null with one thread: the encoder's thread then only encodes.
    RowEvaluator* encoderSide() { return encoderHelp.get(); }

    int threadCount() const { return threads; }
    const char* instructionSetName() const {
        return ::instructionSetName(aheadSide->instructionSet());
    }

private:
    int threads;
    std::unique_ptr<RowEvaluator> aheadSide;
    std::unique_ptr<RowEvaluator> encoderHelp;
};
