// The deep lanes' step loop in plain code, one lane per "vector", for any processor.
#include "fractal/vectors/LaneArray.h"
#include "fractal/deep/lanes/DeepLaneLoop.h"

int deepLaneStepsScalar(DeepLaneState& state, int maxSteps, unsigned& due) {
    return stepLanes<LaneArray<1>>(state, maxSteps, due);
}
