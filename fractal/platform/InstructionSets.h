// The instruction sets the evaluators run, each with its kernels, in one table read once.
#pragma once

#include <vector>

// The instruction sets the evaluators' lanes can run, from the slowest to
// the fastest; each has its own escape-time kernel and deep lane kernel.
// scalar is evaluatePoint itself and runs everywhere; the others need an
// x86-64 CPU that has them.
enum class InstructionSet { scalar, sse2, avx2, avx512 };

struct EvalParams;
class TexelFeed;
struct DeepLaneState;

// What a plain kernel may use besides its positions: indexOfCount as
// EscapeKernels.h describes it, and this worker's orbit arrays of
// orbitCapacity entries each, which only the scalar kernel needs (nullptr
// for the others).
struct KernelWorkspace {
    const int* indexOfCount;
    double* orbitXs;
    double* orbitYs;
};

// An escape-time kernel (fractal/kernels/EscapeKernels.h) and a deep lane
// kernel (fractal/deep/lanes/DeepLanes.h).
using EscapeKernel = long long (*)(const EvalParams& params, TexelFeed& feed, int* indexes,
                                   const KernelWorkspace& workspace);
using DeepLaneKernel = int (*)(DeepLaneState& state, int maxSteps, unsigned& due);

// Each instruction set's entry points, which the kernels' files compiled
// for it define (fractal/kernels/EscapeKernels.h and
// fractal/deep/lanes/DeepLanes.h say what they do). They are declared here,
// below both engines, so that the one table of them needs neither.
long long runScalarKernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace);
int deepLaneStepsScalar(DeepLaneState& state, int maxSteps, unsigned& due);
#if defined(FRACTAL_X86_KERNELS)
long long runSse2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace);
long long runAvx2Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                        const KernelWorkspace& workspace);
long long runAvx512Kernel(const EvalParams& params, TexelFeed& feed, int* indexes,
                          const KernelWorkspace& workspace);
int deepLaneStepsSse2(DeepLaneState& state, int maxSteps, unsigned& due);
int deepLaneStepsAvx2(DeepLaneState& state, int maxSteps, unsigned& due);
int deepLaneStepsAvx512(DeepLaneState& state, int maxSteps, unsigned& due);
#endif

struct InstructionSetEntry {
    InstructionSet isa;
    const char* name;
    bool (*runsHere)(); // whether this processor and its system run it
    EscapeKernel escapeKernel;
    DeepLaneKernel deepLaneKernel;
};

// Whether this build and this CPU can run `isa`.
bool instructionSetSupported(InstructionSet isa);

// The fastest instruction set this build and this CPU can run.
InstructionSet bestInstructionSet();

// "scalar", "sse2", "avx2" or "avx512"; "?" for one this build lacks.
const char* instructionSetName(InstructionSet isa);

// Every instruction set this build and this CPU can run, slowest first.
std::vector<InstructionSet> supportedInstructionSets();

// `requested` where this build and this CPU run it, the fastest they run
// otherwise: what an evaluator asked for `requested` uses.
InstructionSet runnableInstructionSet(InstructionSet requested);

// The kernels of an instruction set this build and this CPU run.
const InstructionSetEntry& instructionSetEntry(InstructionSet isa);
