// The deep lanes' step loop in scalar code, for any processor.
#include "fractal/DeepLanes.h"

// Advances the active lanes in lockstep, one perturbation step per lane per round, so a single
// step count serves them all. A lane that reports does not cut the round short: the lanes after it
// still take their step, and the loop then ends with a bit in due for each lane that reported.
int deepLaneStepsScalar(DeepLaneState& s, int maxSteps, unsigned& due) {
    constexpr double smallestNorm = 0x1p-1000;
    int steps = 0;
    due = 0;
    if (maxSteps > deepLaneMaxSteps)
        maxSteps = deepLaneMaxSteps;
    while (steps < maxSteps && due == 0) {
        ++steps;
        for (int l = 0; l < deepLaneCount; ++l) {
            if (s.active[l] == 0.0)
                continue;
            const double zx = s.zx[l], zy = s.zy[l];
            const double* Z = s.z[l] + 2 * s.m[l];
            const double Zx = Z[0], Zy = Z[1];
            const double xNew = 2.0 * (Zx * zx - Zy * zy) + (zx * zx - zy * zy) + s.addX[l];
            const double yNew = 2.0 * (Zx * zy + Zy * zx) + 2.0 * zx * zy + s.addY[l];
            s.zx[l] = xNew;
            s.zy[l] = yNew;
            const long long m = ++s.m[l];
            s.remaining[l] -= 1.0;
            const double fx = Z[2] + xNew, fy = Z[3] + yNew;
            const double r2 = fx * fx + fy * fy;
            const double z2 = xNew * xNew + yNew * yNew;
            // The negated comparison makes a NaN r2 report too.
            if (s.remaining[l] < 0.0 || !(r2 < s.bailout) || r2 < z2 || z2 < smallestNorm ||
                z2 < s.stop[l][m])
                due |= 1u << l;
        }
    }
    return steps;
}
