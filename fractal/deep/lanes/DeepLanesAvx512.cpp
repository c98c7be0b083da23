// The deep lanes' step loop for AVX-512: all eight lanes in one vector.
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsAvx512(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<8>(state, maxSteps, due);
}
