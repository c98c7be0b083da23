// The plain engine: views that doubles resolve, evaluated in vector lanes on every core.
#pragma once

#include "fractal/plain/BatchEvaluator.h"
#include "fractal/engine/Engine.h"

// What it does:
// - every view above the switch width, with limits up to 4096;
// - all eight colouring modes in the vector lanes of every instruction
//   set, each texel bit for bit what evaluatePoint gives;
// - nothing to prepare: it is ready at once.
// - the colouring stage's texel data, one texel at a time on each thread
//   (PlainTexelData.h), outside the vector lanes;
// What it does not do:
// - views whose texels doubles cannot tell apart (below the switch width),
//   nor limits above 4096: the deep engine draws those;
// - cancelling: a call evaluates all its texels, which at these limits
//   takes milliseconds.
class PlainEngine : public Engine {
public:
    // threads as for BatchEvaluator: 0 means one per core.
    explicit PlainEngine(int threads = 0) : evaluator(threads) {}

    void prepare(const Picture&) override {}
    void stop() override {}
    bool ready() override { return true; }
    Preparation preparation() const override { return Preparation::ready; }
    PreparationProgress progress() const override { return PreparationProgress{}; }
    bool awaitPreparation(double) override { return true; }

    void evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                  int* indexes) override {
        evaluator.evaluate(params, runs, runCount, indexes);
    }
    void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount, Needs needs,
                      TexelData* data) override {
        evaluator.evaluateData(params, runs, runCount, needs, data);
    }

    void cancelWith(const std::atomic<bool>*) override {}
    bool slowTexels() const override { return false; }
    std::unique_ptr<Engine> sibling(int threads) const override {
        return std::make_unique<PlainEngine>(threads);
    }
    std::string description() const override {
        return instructionSetName(evaluator.instructionSet());
    }
    WorkerPool* workers() override { return &evaluator.workers(); }

private:
    BatchEvaluator evaluator;
};
