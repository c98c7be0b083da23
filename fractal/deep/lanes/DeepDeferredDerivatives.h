// The deep lanes' derivatives outside the vectors: their rescales in the loop, and the pass that steps them behind z.
// Included by DeepLaneLoop.h, in one file per instruction set after the
// header of its vector type (fractal/vectors); everything here has internal
// linkage, so no copy built for one instruction set can stand in for
// another.
#pragma once

#include "fractal/platform/Compiler.h"
#include "fractal/deep/lanes/DeepLaneGroups.h"
#include "fractal/deep/lanes/DeepLaneTrack.h"

#include <cstddef>

namespace {

// The lanes `lanes`, whose derivatives left their scale at the step just
// taken, brought back to it there, as deep::Walk does after the same step:
// the loop goes on without stopping. The scale's exponent and the texel's
// width over it live in the state. The derivatives come and go through
// memory: a vector whose address reached a call would live in memory for
// the whole loop, and every step would wait on a store and a load.
FRACTAL_NOINLINE inline void rescaleInLoop(DeepLaneState& s, unsigned lanes, LaneDerivatives& d) {
    for (; lanes != 0; lanes &= lanes - 1) {
        const int l = lowestSetBit(lanes);
        s.dx[l] = d.x[l];
        s.dy[l] = d.y[l];
        rescaleLaneDerivative(s, l);
        // As setLane sets them: a negative zero enters positive.
        d.x[l] = 0.0 + s.dx[l];
        d.y[l] = 0.0 + s.dy[l];
        d.step[l] = 0.0 + s.dStep[l];
    }
}

// The most steps whose values w = Z + z the loop keeps for a later pass of
// the derivative (see DerivativePlan, DeepLaneLoop.h): 64 of them take
// 8 KiB.
constexpr int deepDeferredSteps = 64;

// Each lane's w = Z + z before each of a run of steps: lanes side by side,
// the real parts before the imaginary ones.
struct DeferredValues {
    alignas(64) double w[deepDeferredSteps + 1][2][deepLaneCount];
};

// The steps `count` of the derivatives in d, d <- 2 w d + one texel with
// the values w of those steps, each followed by the check and rescale the
// loop gives them where it steps them beside z (the lanes `stepping` only).
template <class V>
FRACTAL_NOINLINE void stepDeferredDerivatives(DeepLaneState& s, unsigned stepping,
                                              const DeferredValues& values, int count,
                                              LaneDerivatives& d) {
    using Lanes = LaneGroups<V>;
    constexpr std::size_t groups = Lanes::groups;
    // The doubling of x as a product, of y as a sum (both exact), so that
    // the multipliers take a share of the adders' work.
    const V two = opaqueToOptimiser(V::broadcast(2.0));
    const V scaleTop = V::broadcast(0x1p400), scaleBottom = V::broadcast(0x1p-400);
    Lanes dx, dy, dStep;
    dx.load(d.x);
    dy.load(d.y);
    dStep.load(d.step);
    for (int k = 0; k < count; ++k) {
        Lanes wx, wy;
        wx.load(values.w[k][0]);
        wy.load(values.w[k][1]);
        unsigned rescale = 0;
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g) {
            // derivativeStep's operations.
            const V nextX = two * (wx.v[g] * dx.v[g] - wy.v[g] * dy.v[g]) + dStep.v[g];
            const V nextY = wx.v[g] * dy.v[g] + wy.v[g] * dx.v[g];
            dy.v[g] = nextY + nextY;
            dx.v[g] = nextX;
            const V size = abs(dx.v[g]) + abs(dy.v[g]);
            rescale |= outsideBits(size, scaleBottom, scaleTop)
                       << static_cast<unsigned>(g * V::width);
        }
        if ((rescale & stepping) != 0) {
            dx.store(d.x);
            dy.store(d.y);
            dStep.store(d.step);
            rescaleInLoop(s, rescale & stepping, d);
            dx.load(d.x);
            dy.load(d.y);
            dStep.load(d.step);
        }
    }
    dx.store(d.x);
    dy.store(d.y);
    dStep.store(d.step);
}

} // namespace
