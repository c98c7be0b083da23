// The scalar kernel: the reference evaluator itself, one point after another.
#include "fractal/kernels/EscapeKernels.h"

long long runScalarKernel(const EvalParams& params, PointFeed& feed, int* indexes,
                          const KernelWorkspace& workspace) {
    double* orbitXs = workspace.orbitXs;
    double* orbitYs = workspace.orbitYs;
    long long iterations = 0;
    PointRun run;
    while (nextPoints(feed, run)) {
        for (int k = 0; k < run.count; ++k) {
            const EscapeOutcome outcome =
                escapeTime(params, run.columns[k], run.rows[k], orbitXs, orbitYs);
            iterations += outcome.n;
            indexes[run.first + k] = outcomeIndex(params, outcome, orbitXs, orbitYs);
        }
    }
    return iterations;
}
