// The escape-time kernels behind BatchEvaluator, and how they receive positions.
#pragma once

// This header is included by files compiled for different instruction sets
// (SSE2, AVX2, AVX-512). It must hold declarations and plain structs only:
// an inline function defined here could be emitted by an AVX-512 file and
// then picked by the linker for callers on a CPU without AVX-512.

#include "fractal/Evaluator.h"
#include "fractal/engine/TexelChunk.h"
#include "fractal/platform/InstructionSets.h"

// Positions are claimed this many at a time: small enough that the workers
// finish a batch together, large enough that claiming costs nothing.
constexpr int kernelChunkLength = 128;

// Each kernel evaluates the positions it claims from `feed` until the batch
// is used up, writes indexes[p] for every position p it took, and returns
// the iterations it ran (maxIterations + 1 for a point that stays inside).
// The results equal evaluatePoint's exactly. workspace.indexOfCount[n], for
// n from 1 to iterationCap(params), is the index of an escape after n
// iterations in the modes where it depends on n alone, and
// indexOfCount[cap + 1] is insideIndex; nullptr in the other modes. Only
// the scalar kernel uses the orbit arrays, and it colours without the table.
// They are declared with the table of instruction sets
// (fractal/platform/InstructionSets.h), which picks one at run time:
// runScalarKernel, runSse2Kernel, runAvx2Kernel and runAvx512Kernel.
