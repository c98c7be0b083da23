// The escape-time kernels behind BatchEvaluator, and how they receive positions.
#pragma once

// This header is included by files compiled for different instruction sets
// (SSE2, AVX2, AVX-512). It must hold declarations and plain structs only:
// an inline function defined here could be emitted by an AVX-512 file and
// then picked by the linker for callers on a CPU without AVX-512.

#include "fractal/Evaluator.h"
#include "fractal/engine/TexelChunk.h"
#include "fractal/kernels/InstructionSets.h"

// Positions are claimed this many at a time: small enough that the workers
// finish a batch together, large enough that claiming costs nothing.
constexpr int kernelChunkLength = 128;

class TexelFeed;

// Claims the next chunk of positions for the calling worker; false once
// every position of the batch has been handed out.
bool nextChunk(TexelFeed& feed, TexelChunk& chunk);

// Each kernel evaluates the positions it claims from `feed` until the batch
// is used up, writes indexes[p] for every position p it took, and returns
// the iterations it ran (maxIterations + 1 for a point that stays inside).
// The results equal evaluatePoint's exactly. workspace.indexOfCount[n], for
// n from 1 to iterationCap(params), is the index of an escape after n
// iterations in the modes where it depends on n alone, and
// indexOfCount[cap + 1] is insideIndex; nullptr in the other modes. Only
// the scalar kernel uses the orbit arrays, and it colours without the table.
long long runScalarKernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace);
long long runSse2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace);
long long runAvx2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace);
long long runAvx512Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace);
