// The deep lanes' step loop for SSE2: four vectors of two lanes.
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsSse2(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<2>(state, maxSteps, due);
}
