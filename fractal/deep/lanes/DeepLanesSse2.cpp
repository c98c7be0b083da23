// The deep lanes' step loop for SSE2: four vectors of two lanes.
#include "fractal/vectors/VectorSse2.h"
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsSse2(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<NativeOrPortable<F64x2>>(state, maxSteps, due);
}
