// Plain perturbation steps of several deep texels at once: the choice of loop for this processor.
#include "fractal/deep/lanes/DeepLanes.h"

int deepLaneStepsScalar(DeepLaneState& state, int maxSteps, unsigned& due);
#if defined(FRACTAL_X86_KERNELS)
int deepLaneStepsSse2(DeepLaneState& state, int maxSteps, unsigned& due);
int deepLaneStepsAvx2(DeepLaneState& state, int maxSteps, unsigned& due);
int deepLaneStepsAvx512(DeepLaneState& state, int maxSteps, unsigned& due);
#endif

const double deepIdleEntries[2 * deepLaneMaxSteps + 2] = {};

namespace {

const BlaArrays noRuns;
const long long noSpecials[1] = {0};

} // namespace

void DeepLaneState::makeIdle(int lane) {
    zx[lane] = zy[lane] = addX[lane] = addY[lane] = 0.0;
    remaining[lane] = 0.0;
    active[lane] = 0.0;
    orbit[lane] = rebased[lane] = Orbit{deepIdleEntries, deepIdleEntries, deepLaneMaxSteps, false,
                                        &noRuns, noSpecials, 0, 0, 0};
    cx[lane] = cy[lane] = 0.0;
    cExponent[lane] = 0;
    stepped[lane] = skipped[lane] = skips[lane] = 0;
    m[lane] = 0;
}

DeepLaneKernel deepLaneKernel(InstructionSet isa) {
    switch (isa) {
#if defined(FRACTAL_X86_KERNELS)
    case InstructionSet::avx512: return deepLaneStepsAvx512;
    case InstructionSet::avx2: return deepLaneStepsAvx2;
    case InstructionSet::sse2: return deepLaneStepsSse2;
#endif
    default: return deepLaneStepsScalar;
    }
}
