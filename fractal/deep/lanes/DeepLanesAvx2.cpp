// The deep lanes' step loop for AVX2: two vectors of four lanes.
#include "fractal/vectors/VectorAvx2.h"
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsAvx2(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<NativeOrPortable<F64x4>>(state, maxSteps, due);
}
