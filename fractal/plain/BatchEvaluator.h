// Evaluates many texels at once: vector kernels on every core, the same indexes as evaluatePoint.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/engine/TexelEvaluator.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "fractal/platform/InstructionSets.h"

#include <memory>
#include <vector>

// A requested thread count, or with 0 one thread per core.
int threadsOrCores(int requested);

struct TexelBatch;
class WorkerPool;

// Usage:
//
//     BatchEvaluator evaluator;                   // every core, best instruction set
//     evaluator.evaluate(params, columns, rows, count, indexes);
//
// indexes[i] becomes evaluatePoint(params, columns[i], rows[i], ...), bit
// for bit, whichever instruction set and however many threads run: every
// kernel rounds exactly as the scalar code does and colours through the same
// functions. Positions are texel columns and rows as doubles, in any order
// and any number; the threads claim them in chunks of consecutive positions.
// A kernel first runs a whole chunk for a few iterations, which colours the
// points that escape at once, then iterates the rest in vector lanes that
// each take the next point as soon as theirs is done, so that mixed cheap
// and expensive points keep every lane busy.
//
// The threads are started by the constructor and kept until the destructor:
// a call wakes them, works alongside them on the calling thread and returns
// when every position is done. They only write indexes[]; nothing else is
// shared. One evaluate() at a time per evaluator; use one evaluator per
// calling thread if several threads evaluate.
class BatchEvaluator : public TexelEvaluator, public TexelDataEvaluator {
public:
    // threads: how many threads evaluate, the caller included; 0 means one
    // per core, 1 keeps all work on the calling thread. An instruction set
    // this CPU cannot run is replaced by bestInstructionSet();
    // instructionSet() tells which runs.
    explicit BatchEvaluator(int threads = 0, InstructionSet isa = bestInstructionSet());
    ~BatchEvaluator() override;
    BatchEvaluator(const BatchEvaluator&) = delete;
    BatchEvaluator& operator=(const BatchEvaluator&) = delete;

    void evaluate(const EvalParams& params, const double* columns, const double* rows, int count,
                  int* indexes);

    // The same for the texels of `runs` taken one after another, which
    // indexes receive in that order. Only the runs are shared with the other
    // threads: a caller that rewrites one large position array for batch
    // after batch makes every thread wait for the cache lines of it.
    void evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                  int* indexes) override;

    // The colouring stage's data of the same texels, on the same threads
    // (PlainTexelData.h).
    void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount, Needs needs,
                      TexelData* data) override;

    // The iterations the reference runs for the positions of the last
    // evaluate(), summed: the escape count, or maxIterations + 1 for a point
    // that stays inside. For iteration rates.
    long long lastIterations() const { return iterations; }

    int threadCount() const;
    InstructionSet instructionSet() const { return instructionSetInUse; }
    // Its threads, lent out between calls.
    WorkerPool& workers() { return *pool; }

private:
    // What each thread keeps from call to call.
    struct Scratch {
        std::vector<double> columns, rows; // positions of runs
        std::vector<double> orbitX, orbitY;
        long long iterations = 0;
    };

    void evaluateBatch(const EvalParams& params, const TexelBatch& batch, int* indexes);
    const int* indexesByCount(const EvalParams& params);

    InstructionSet instructionSetInUse;
    EscapeKernel kernel;
    std::unique_ptr<WorkerPool> pool;
    std::vector<Scratch> scratch;
    std::vector<int> runStarts;
    long long iterations = 0;
    // The index of an escape after n iterations, n = 1 .. cap, and insideIndex
    // at cap + 1, for the colour mode and limit it was built for (-1: none).
    std::vector<int> countIndexes;
    int countMode = -1;
    int countLimit = -1;
};
