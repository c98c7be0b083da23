// The one interface of the engines that turn texels into palette indexes: a preparation task, then an evaluation task.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/ViewGeometry.h"
#include "fractal/engine/TexelDataEvaluator.h"
#include "fractal/engine/TexelEvaluator.h"
#include "fractal/precise/PreciseView.h"

#include <atomic>
#include <memory>
#include <string>

// What is to be drawn, in both forms the engines read: the plane mapping
// and colouring as doubles, and the view digit for digit. `deep` is the
// switch rule's verdict (needsDeepEngine, or the viewer's own view), which
// picks the engine.
struct Picture {
    EvalParams params{}; // with the iteration limit, which both engines read
    PreciseView view;    // every digit, with its colouring: what the deep engine reads
    GridSize grid{1024, 1024};
    bool deep = false;
    // A texel's height over its width, for the deep engine: the viewer
    // stretches its square grid over the window, the renderer's texels are
    // square. Above the switch the params' steps already carry it.
    double rowScale = 1.0;

    // The iteration limit, at every depth: at most maxIterationLimit, which
    // the params' int holds.
    long long maxIterations() const { return params.maxIterations; }
};

// Where an engine's preparation stands. A preparation that ended without a
// result says why; the texels of its picture cannot be evaluated.
enum class Preparation { underWay, ready, cancelled, badNumber, tooLarge, tooDeep };

// One line for a preparation that failed.
const char* preparationText(Preparation state);

// How far a preparation under way has come: the stage (0 the reference
// orbit, 1 the critical orbit, 2 the approximation table) and the orbit's
// iterations so far.
struct PreparationProgress {
    int stage = 0;
    long long iterations = 0;
};

// The name of a preparation stage, as the panel and the progress line show it.
const char* preparationStageName(int stage);

// Usage, by the viewer and the renderer alike:
//
//     engine.prepare(picture);        // returns at once
//     ...
//     if (engine.ready())             // never waits
//         engine.evaluate(picture.params, runs, runCount, indexes);
//
// prepare() starts what the picture needs before any texel (the deep
// engine's reference orbit and table) off the caller's thread; a new
// prepare() abandons the one under way at once, and nothing waits for it.
// evaluate() is the block scan's TexelEvaluator, evaluateData() the
// colouring stage's: either may be called only while ready(), with the
// params of the picture prepared.
class WorkerPool;

class Engine : public TexelEvaluator, public TexelDataEvaluator {
public:
    virtual void prepare(const Picture& picture) = 0;
    // Abandons the preparation under way, if any.
    virtual void stop() = 0;
    // Whether the last prepared picture's texels can be evaluated now.
    virtual bool ready() = 0;
    virtual Preparation preparation() const = 0;
    virtual PreparationProgress progress() const = 0;
    // Waits up to `seconds` for the preparation to end, ready or failed;
    // whether it has.
    virtual bool awaitPreparation(double seconds) = 0;

    // A flag that, once set, makes evaluate() return early, its indexes
    // incomplete; null for none. An engine whose calls always end within
    // milliseconds may ignore it.
    virtual void cancelWith(const std::atomic<bool>* flag) = 0;

    // Whether a texel may take so long that a caller should evaluate off its
    // own thread (the viewer's window) rather than in counted slices on it.
    virtual bool slowTexels() const = 0;
    // Another engine of this kind on `threads` threads, sharing this one's
    // finished preparation: for a second thread of callers.
    virtual std::unique_ptr<Engine> sibling(int threads) const = 0;
    // What evaluates: the instruction set, or the deep engine and its reference.
    virtual std::string description() const = 0;
    // The threads that evaluate, for a caller's work between its calls
    // (colouring what they evaluated), so that no second set of threads
    // competes with them for the cores; null where there are none to lend.
    virtual WorkerPool* workers() { return nullptr; }
};
