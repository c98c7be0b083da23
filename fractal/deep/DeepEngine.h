// The deep engine: the reference orbits and tables prepared on a thread of their own, then the texels measured against them on every core.
#pragma once

#include "fractal/deep/DeepEvaluator.h"
#include "fractal/deep/DeepReference.h"
#include "fractal/engine/Engine.h"

#include <memory>

// What it does:
// - draws any view from the switch width down to 1e-100000, the Julia set
//   as deep as the Mandelbrot set, with limits up to 1,000,000,000;
// - every texel exactly, as a per-texel MPFR computation finds it (see
//   DeepReference for the rules that keep the doubles exact);
// - all eight colouring modes in the vector lanes, the distance estimate's
//   derivative stepped beside z;
// - preparation and evaluation cancellable at any point.
// What it does not do:
// - a picture's preparation is not shared between engines except by
//   sibling() and shareOrbitsOf(); a second engine prepares anew.
//
// A new prepare() whose picture needs the same reference as the one
// prepared or under way (the colouring aside) keeps it. Otherwise the
// build under way is abandoned: its thread sees the cancel flag between two
// iterations and ends on its own, holding what it needs, and nothing waits
// for it.
class DeepEngine : public Engine {
public:
    // threads as for DeepEvaluator: 0 means one per core.
    explicit DeepEngine(int threads = 0);
    // A sibling: already prepared with `reference`.
    DeepEngine(int threads, std::shared_ptr<const DeepReference> reference);
    ~DeepEngine() override;
    DeepEngine(const DeepEngine&) = delete;
    DeepEngine& operator=(const DeepEngine&) = delete;

    void prepare(const Picture& picture) override;
    void stop() override;
    bool ready() override;
    Preparation preparation() const override;
    PreparationProgress progress() const override;
    bool awaitPreparation(double seconds) override;

    void evaluate(const EvalParams& params, const TexelRun* runs, int runCount,
                  int* indexes) override;
    void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount, Needs needs,
                      TexelData* data) override {
        evaluator.evaluateData(params, runs, runCount, needs, data);
    }

    void cancelWith(const std::atomic<bool>* flag) override { evaluator.cancelWith(flag); }
    bool slowTexels() const override { return true; }
    std::unique_ptr<Engine> sibling(int threads) const override;
    std::string description() const override;
    WorkerPool* workers() override { return &evaluator.workers(); }

    // What the last prepare() asked for.
    const DeepRequest& request() const;
    // The reference of the last prepare(), once it is ready; else null.
    std::shared_ptr<const DeepReference> reference() const;
    // Pictures prepared from now on take their orbits from `orbits` where
    // it can share them (DeepReference::canShareOrbitsWith), and compute
    // only their tables: the keyframes of a zoom video pay for one orbit.
    void shareOrbitsOf(std::shared_ptr<const DeepReference> orbits);

private:
    struct Job;
    std::shared_ptr<Job> job;
    bool inUse = false; // the job's reference is the evaluator's
    std::shared_ptr<const DeepReference> sharedOrbits;
    DeepEvaluator evaluator;
};
