// The deep lanes' step loop for AVX-512: all eight lanes in one vector.
#include "fractal/vectors/VectorAvx512.h"
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsAvx512(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<NativeOrPortable<F64x8>>(state, maxSteps, due);
}
