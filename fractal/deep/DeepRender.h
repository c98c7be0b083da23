// A deep view's render in the viewer: the reference built on a thread of its own, the texels on the viewer's idle calls.
#pragma once

#include "fractal/deep/DeepEvaluator.h"
#include "fractal/deep/DeepReference.h"

#include <atomic>
#include <memory>

// Usage:
//
//     DeepRender deep;
//     deep.start(request);            // returns at once
//     ...                             // on each idle call:
//     if (deep.ready())
//         scanSlice(..., deep.texels());
//
// A new start abandons the reference under way at once: its thread sees
// the cancel flag between two iterations and ends on its own, and nothing
// waits for it. Nothing here draws or blocks.
class DeepRender {
public:
    DeepRender();
    ~DeepRender();
    DeepRender(const DeepRender&) = delete;
    DeepRender& operator=(const DeepRender&) = delete;

    void start(const DeepRequest& request);
    // Abandons the reference under way, if any.
    void stop();

    // Whether the current request's reference is built and the texels can
    // be evaluated; the first call that finds it built hands it to the
    // evaluator.
    bool ready();
    // Built, or ended without a reference: the reason (ready while under way).
    DeepStatus status() const;
    bool failed() const;

    // The reference's progress while it is built: the stage (0 centre orbit,
    // 1 critical orbit, 2 table) and the orbit's iterations so far.
    int stage() const;
    long long orbitIterations() const;
    const DeepRequest& request() const;

    TexelEvaluator& texels() { return evaluator; }

private:
    struct Job;
    std::shared_ptr<Job> job;
    bool inUse = false;
    DeepEvaluator evaluator;
};
