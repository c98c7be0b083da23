// The scalar kernel: the reference evaluator itself, one point after another.
#include "fractal/kernels/EscapeKernels.h"

// Claims chunks until the batch is used up and finishes each point before starting the next,
// because escapeTime and outcomeIndex are handed the same pair of orbit arrays.
long long runScalarKernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace) {
    double* orbitXs = workspace.orbitXs;
    double* orbitYs = workspace.orbitYs;
    long long iterations = 0;
    TexelChunk chunk;
    while (nextChunk(feed, chunk)) {
        for (int k = 0; k < chunk.count; ++k) {
            const EscapeOutcome outcome =
                escapeTime(params, chunk.columns[k], chunk.rows[k], orbitXs, orbitYs);
            iterations += outcome.n;
            // Adding chunk.first turns the offset within the chunk into the batch position.
            indexes[chunk.first + k] = outcomeIndex(params, outcome, orbitXs, orbitYs);
        }
    }
    return iterations;
}
