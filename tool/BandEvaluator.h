// Evaluation of a band of image rows into palette indexes, through the engine's batch evaluator.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/BatchEvaluator.h"

#include <cstddef>
#include <vector>

// Every pixel gets exactly evaluatePoint's index for its column and row;
// the batch evaluator spreads the work over its vector lanes and threads.
class BandEvaluator {
public:
    // `threads` counts the calling thread; 0 means one per core. Throws
    // std::system_error when the threads cannot be started.
    explicit BandEvaluator(int threads);

    // Takes the position buffers for bands of up to `pixels` pixels. Throws
    // std::bad_alloc.
    void reserve(size_t pixels);

    // Rows firstRow .. firstRow + rowCount - 1 of a `width`-pixel-wide
    // image, row after row into `indexes`. One band at a time.
    void evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                  int* indexes);

    int threadCount() const { return batch.threadCount(); }
    const char* instructionSetName() const { return ::instructionSetName(batch.instructionSet()); }

private:
    BatchEvaluator batch;
    std::vector<double> columns, rows;
};
