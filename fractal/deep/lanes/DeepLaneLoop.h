// The deep lanes' step loop, written once over groups of vectors and compiled once per instruction set.
// Included by one file per instruction set, after the header of its vector
// type (fractal/vectors); everything here has internal linkage, so no copy
// built for one instruction set can stand in for another.
#pragma once

#include "fractal/platform/Compiler.h"
#include "fractal/deep/lanes/DeepDeferredDerivatives.h"
#include "fractal/deep/lanes/DeepLaneGroups.h"
#include "fractal/deep/lanes/DeepLaneTrack.h"
#include "fractal/deep/lanes/DeepLanes.h"
#include "fractal/deep/PerturbedStep.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The lanes `lanes` rebase where they stand, at step `steps`, as
// rebaseOrTakeRunInPlace would: z becomes Z + z, and the lane goes on from the start
// of the orbit rebasing leads to, which has no marks to wait for. False,
// changing nothing, where one of them needs more (a value below the double
// range).
template <class V>
FRACTAL_ALWAYS_INLINE bool rebaseInLoop(DeepLaneState& s, LaneTrack& t, unsigned lanes, int steps,
                                        int maxSteps, LaneGroups<V>& zx, LaneGroups<V>& zy,
                                        LaneGroups<V>& Zx, LaneGroups<V>& Zy) {
    constexpr int width = V::width;
    constexpr std::size_t groups = LaneGroups<V>::groups;
    V fx[groups], fy[groups];
    unsigned tiny = 0;
    const V smallest = V::broadcast(deepSmallestDoubleNorm);
    // Z + z anew, not the checks' own: kept for here, they would take
    // registers, or memory, at every step.
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < groups; ++g) {
        fx[g] = opaqueToOptimiser(Zx.v[g]) + zx.v[g];
        fy[g] = opaqueToOptimiser(Zy.v[g]) + zy.v[g];
        const V r2 = fx[g] * fx[g] + fy[g] * fy[g];
        tiny |= lessBits(r2, smallest) << static_cast<unsigned>(g * width);
    }
    if ((tiny & lanes) != 0)
        return false;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < groups; ++g) {
        const unsigned chosen = lanes >> (g * width);
        zx.v[g] = select(chosen, fx[g], zx.v[g]);
        zy.v[g] = select(chosen, fy[g], zy.v[g]);
    }
    for (; lanes != 0; lanes &= lanes - 1) {
        const int l = lowestSetBit(lanes);
        const DeepLaneState::Orbit& to = s.rebased[l];
        setLane(Zx, l, to.z[0]);
        setLane(Zy, l, to.z[1]);
        s.orbit[l] = to;
        t.marked &= ~(1u << l); // no marks on `to` (the caller's quickRebase)
        t.z[l] = entryBase(to.z, steps);
        t.marks[l] = markBase(to.marks, steps);
        t.start[l] = -static_cast<long long>(steps);
        // The limit is where it was; the next entry whose mark is infinity
        // is the new orbit's first.
        long long until = t.since[l] + static_cast<long long>(s.remaining[l]) + 1;
        const long long* end = to.specials + to.specialCount;
        const long long* special = std::upper_bound(to.specials, end, 0LL);
        s.nextSpecial[l] = special != end ? *special : deepNoSpecial;
        until = std::min(until, steps + s.nextSpecial[l]);
        t.until[l] = static_cast<int>(std::min<long long>(until, maxSteps));
    }
    return true;
}

// How the loop of V carries the derivative, where the state asks for it.
//
// With many groups of lanes (SSE2's four, the plain lanes' eight) the
// derivatives are not stepped beside z: their vectors and z's together
// outnumber the registers, and the spills would cost more than the
// derivatives' own arithmetic. The loop keeps each step's w = Z + z
// (which its checks compute anyway) instead, and a pass of its own
// steps the derivatives through them every deepDeferredSteps steps and
// wherever the loop stops: z never depends on them, so they take the
// very same steps and rescales. With fewer groups the two chains of
// steps are better taken side by side.
template <class V, bool withDerivative> struct DerivativePlan {
    static constexpr std::size_t groups = LaneGroups<V>::groups;
    static constexpr bool deferred = withDerivative && groups >= 4;
    static constexpr bool stepped = withDerivative && !deferred; // beside z
    // Stepped, each lane's Z + z before its next step is carried from the
    // checks after a step, which compute it anyway, where the registers
    // hold it (one group of lanes, AVX-512's 32 registers); with more
    // groups (AVX2's 16) the extra live vectors would spill, and computing
    // it again costs less.
    static constexpr bool carryW = stepped && groups == 1;
};

// What the phases of stepLanesOf read and never change.
template <class V> struct StepSetup {
    int maxSteps;
    // Lanes whose rebase leads to an orbit without marks: they need not
    // wait after it.
    unsigned quickRebase = 0;
    // The lanes look at their marks together, every markSpacing steps of
    // the clock, in one vector comparison.
    long long markSpacing;
    V bailout, smallest, two, scaleTop, scaleBottom;

    StepSetup(const DeepLaneState& s, int steps)
        : maxSteps(std::min(steps, deepLaneMaxSteps)), markSpacing(s.markSpacing),
          bailout(V::broadcast(s.bailout)), smallest(V::broadcast(deepSmallestDoubleNorm)),
          two(V::broadcast(2.0)), scaleTop(V::broadcast(0x1p400)),
          scaleBottom(V::broadcast(0x1p-400)) {
        for (int l = 0; l < deepLaneCount; ++l)
            quickRebase |= static_cast<unsigned>(s.rebased[l].markMask == 0) << l;
    }
};

// The lanes' vectors while the loop steps them: z, the addend, the
// reference's entry Z, the derivative where it is stepped beside z, and
// where carried (DerivativePlan) each lane's w = Z + z before its next
// step. The phases share them by reference; after inlining the compiler
// keeps them in registers, as long as no address of theirs reaches a call.
template <class V> struct LaneVectors {
    LaneGroups<V> zx, zy, addX, addY, Zx, Zy, dx, dy, dStep, wx, wy;
};

// Where the loop stands: its steps, the step of the lanes' next look at
// their marks, and where deferred, the steps whose values w the
// derivatives have not taken yet (the next step's is kept at `pending`).
// Apart from DeferredValues, whose address goes to a call.
struct LoopPosition {
    int steps;
    long long markStep;
    int pending;
};

// What the lanes report after a step, a bit per lane: an escape,
// or z below the double range, or a mark where a run may start (`other`);
// |Z + z| < |z| (`rebase`).
struct StepReports {
    unsigned other, rebase;
};

// The stepping lanes' vectors from the state, zeros in the others; their
// derivatives go to the vectors where stepped, to d where deferred.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void loadLanes(const DeepLaneState& s, const LaneTrack& t,
                                     LaneVectors<V>& lanes, LaneDerivatives& d) {
    using Plan = DerivativePlan<V, withDerivative>;
    alignas(64) double values[9][deepLaneCount] = {};
    for (unsigned left = t.stepping; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        const double* Z = s.orbit[l].z + 2 * s.m[l];
        values[0][l] = s.zx[l];
        values[1][l] = s.zy[l];
        values[2][l] = s.addX[l];
        values[3][l] = s.addY[l];
        values[4][l] = Z[0];
        values[5][l] = Z[1];
        values[6][l] = s.dx[l];
        values[7][l] = s.dy[l];
        values[8][l] = s.dStep[l];
    }
    lanes.zx.load(values[0]);
    lanes.zy.load(values[1]);
    lanes.addX.load(values[2]);
    lanes.addY.load(values[3]);
    lanes.Zx.load(values[4]);
    lanes.Zy.load(values[5]);
    if (Plan::stepped) {
        lanes.dx.load(values[6]);
        lanes.dy.load(values[7]);
        lanes.dStep.load(values[8]);
    }
    if (Plan::deferred) {
        std::memcpy(d.x, values[6], sizeof d.x);
        std::memcpy(d.y, values[7], sizeof d.y);
        std::memcpy(d.step, values[8], sizeof d.step);
    }
}

// Each lane's w = Z + z, carried for its next derivative step.
template <class V> FRACTAL_ALWAYS_INLINE void takeW(LaneVectors<V>& lanes) {
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        lanes.wx.v[g] = lanes.Zx.v[g] + lanes.zx.v[g];
        lanes.wy.v[g] = lanes.Zy.v[g] + lanes.zy.v[g];
    }
}

// Each lane's w = Z + z kept at `at`, for the deferred derivatives.
template <class V>
FRACTAL_ALWAYS_INLINE void keepW(const LaneVectors<V>& lanes, DeferredValues& values, int at) {
    constexpr int width = V::width;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        const V fx = lanes.Zx.v[g] + lanes.zx.v[g], fy = lanes.Zy.v[g] + lanes.zy.v[g];
        std::memcpy(values.w[at][0] + g * width, &fx, sizeof(V));
        std::memcpy(values.w[at][1] + g * width, &fy, sizeof(V));
    }
}

// The deferred derivatives' steps through the values kept so far; the value
// of the step not yet taken by z moves to the front.
template <class V>
FRACTAL_ALWAYS_INLINE void takeDeferred(DeepLaneState& s, const LaneTrack& t,
                                        DeferredValues& values, int& pending, LaneDerivatives& d) {
    stepDeferredDerivatives<V>(s, t.stepping, values, pending, d);
    if (pending != 0)
        std::memcpy(values.w[0], values.w[pending], sizeof values.w[0]);
    pending = 0;
}

// One plain step of every lane, the derivative first where it is stepped
// beside z. Unrolled, so that every group's vectors stay in registers.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void stepGroups(LaneVectors<V>& lanes, const StepSetup<V>& k) {
    using Plan = DerivativePlan<V, withDerivative>;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        if (Plan::stepped) {
            if (!Plan::carryW) {
                lanes.wx.v[g] = lanes.Zx.v[g] + lanes.zx.v[g];
                lanes.wy.v[g] = lanes.Zy.v[g] + lanes.zy.v[g];
            }
            derivativeStep(lanes.wx.v[g], lanes.wy.v[g], lanes.dx.v[g], lanes.dy.v[g],
                           lanes.dStep.v[g], k.two);
        }
        perturbedStep(lanes.Zx.v[g], lanes.Zy.v[g], lanes.zx.v[g], lanes.zy.v[g], lanes.addX.v[g],
                      lanes.addY.v[g]);
    }
}

// The checks after a step, of every lane, stepping or not: `other` and
// `rebase` as StepReports has them, and in `rescale` the derivatives
// stepped beside z that left their scale. Keeps or carries each lane's
// w = Z + z, which the checks compute, where the plan asks for it.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE StepReports checkGroups(LaneVectors<V>& lanes, const StepSetup<V>& k,
                                              DeferredValues& values, int pending,
                                              unsigned& rescale) {
    using Plan = DerivativePlan<V, withDerivative>;
    constexpr int width = V::width;
    // Gathered in locals, not in the fields of the StepReports returned:
    // with the fields, GCC 12 orders the plain lanes' step otherwise and
    // spills more of their vectors, the loop some 3-18% slower.
    unsigned other = 0, rebase = 0;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        const V fx = lanes.Zx.v[g] + lanes.zx.v[g], fy = lanes.Zy.v[g] + lanes.zy.v[g];
        if (Plan::carryW) {
            lanes.wx.v[g] = fx;
            lanes.wy.v[g] = fy;
        }
        if (Plan::deferred) {
            std::memcpy(values.w[pending][0] + g * width, &fx, sizeof(V));
            std::memcpy(values.w[pending][1] + g * width, &fy, sizeof(V));
        }
        const V r2 = fx * fx + fy * fy;
        const V z2 = lanes.zx.v[g] * lanes.zx.v[g] + lanes.zy.v[g] * lanes.zy.v[g];
        const unsigned shift = static_cast<unsigned>(g * width);
        // !(r2 < bailout) rather than r2 >= bailout: a NaN reports too.
        other |= (notLessBits(r2, k.bailout) | lessBits(z2, k.smallest)) << shift;
        rebase |= lessBits(r2, z2) << shift;
        if (Plan::stepped) {
            // ScaledDerivative::outOfRange, lane by lane: !(size > bottom)
            // as size <= bottom, which differs only for a NaN, outside
            // either way.
            const V size = abs(lanes.dx.v[g]) + abs(lanes.dy.v[g]);
            rescale |= outsideBits(size, k.scaleBottom, k.scaleTop) << shift;
        }
    }
    return {other, rebase};
}

// The derivatives stepped beside z of `rescaled` brought back to scale in
// place, through memory (see rescaleInLoop).
template <class V>
FRACTAL_ALWAYS_INLINE void rescaleStepped(DeepLaneState& s, unsigned rescaled,
                                          LaneVectors<V>& lanes, LaneDerivatives& d) {
    lanes.dx.store(d.x);
    lanes.dy.store(d.y);
    lanes.dStep.store(d.step);
    rescaleInLoop(s, rescaled, d);
    lanes.dx.load(d.x);
    lanes.dy.load(d.y);
    lanes.dStep.load(d.step);
}

// One step of the lanes and what the loop does after it without stopping:
// the stepped derivatives' rescales, the deferred ones' pass once their
// values fill the store, and the look at the marks on the clock. Returns
// what the lanes report, stepping or not.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE StepReports takeStep(DeepLaneState& s, const LaneTrack& t,
                                           const StepSetup<V>& k, LaneVectors<V>& lanes,
                                           LoopPosition& at, LaneDerivatives& d,
                                           DeferredValues& values) {
    using Plan = DerivativePlan<V, withDerivative>;
    stepGroups<V, withDerivative>(lanes, k);
    ++at.steps;
    loadReference(lanes.Zx, lanes.Zy, t.z, at.steps);
    if (Plan::deferred)
        ++at.pending;
    unsigned rescale = 0;
    StepReports r = checkGroups<V, withDerivative>(lanes, k, values, at.pending, rescale);
    if (Plan::stepped && (rescale & t.stepping) != 0)
        rescaleStepped(s, rescale & t.stepping, lanes, d);
    if (Plan::deferred && at.pending == deepDeferredSteps)
        takeDeferred<V>(s, t, values, at.pending, d);
    if (at.steps == at.markStep) {
        at.markStep += k.markSpacing;
        if ((t.stepping & t.marked) != 0)
            r.other |= lanesBelowMarks(lanes.zx, lanes.zy, t.marks, at.steps);
    }
    return r;
}

// Steps until the loop must look at its lanes (nextLook) or a lane reports
// what the loop cannot take on without stopping. Returns the lanes that
// reported after the last step: none where the look came first.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE unsigned runSteps(DeepLaneState& s, LaneTrack& t, const StepSetup<V>& k,
                                        LaneVectors<V>& lanes, LoopPosition& at, LaneDerivatives& d,
                                        DeferredValues& values) {
    using Plan = DerivativePlan<V, withDerivative>;
    int next = nextLook(s, t, at.steps, k.maxSteps);
    if (Plan::deferred)
        keepW(lanes, values, at.pending);
    while (at.steps < next) {
        const StepReports r = takeStep<V, withDerivative>(s, t, k, lanes, at, d, values);
        const unsigned reported = (r.other | r.rebase) & t.stepping;
        if (reported == 0)
            continue;
        // Rebases onto an orbit without marks, where nothing else is due
        // at this step, are taken here without stopping the loop.
        if (at.steps == next || (r.other & t.stepping) != 0 || (reported & ~k.quickRebase) != 0 ||
            !rebaseInLoop(s, t, reported, at.steps, k.maxSteps, lanes.zx, lanes.zy, lanes.Zx,
                          lanes.Zy))
            return reported;
        if (Plan::carryW)
            takeW(lanes);
        if (Plan::deferred)
            keepW(lanes, values, at.pending);
        next = std::min(next, nextLook(s, t, at.steps, k.maxSteps));
    }
    return 0;
}

// The lanes' vectors in memory while the loop looks at its lanes: no
// vector lives across the call, and the loop keeps them all in registers.
struct ParkedLanes {
    alignas(64) double zx[deepLaneCount], zy[deepLaneCount];
    alignas(64) double addX[deepLaneCount], addY[deepLaneCount];
    alignas(64) double Zx[deepLaneCount], Zy[deepLaneCount];
};

template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void park(const LaneVectors<V>& lanes, ParkedLanes& p, LaneDerivatives& d) {
    lanes.zx.store(p.zx);
    lanes.zy.store(p.zy);
    lanes.addX.store(p.addX);
    lanes.addY.store(p.addY);
    lanes.Zx.store(p.Zx);
    lanes.Zy.store(p.Zy);
    if (DerivativePlan<V, withDerivative>::stepped) {
        lanes.dx.store(d.x);
        lanes.dy.store(d.y);
        lanes.dStep.store(d.step);
    }
}

template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void unpark(LaneVectors<V>& lanes, const ParkedLanes& p,
                                  const LaneDerivatives& d) {
    lanes.zx.load(p.zx);
    lanes.zy.load(p.zy);
    lanes.addX.load(p.addX);
    lanes.addY.load(p.addY);
    lanes.Zx.load(p.Zx);
    lanes.Zy.load(p.Zy);
    if (DerivativePlan<V, withDerivative>::stepped) {
        lanes.dx.load(d.x);
        lanes.dy.load(d.y);
        lanes.dStep.load(d.step);
    }
}

// Lane l's vectors set anew from the state after a look: zeros where it
// does not step.
template <class V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void resetLane(const DeepLaneState& s, const LaneTrack& t, int l,
                                     LaneVectors<V>& lanes, LaneDerivatives& d) {
    using Plan = DerivativePlan<V, withDerivative>;
    const bool on = (t.stepping >> l) & 1u;
    const double* Z = on ? s.orbit[l].z + 2 * s.m[l] : deepIdleEntries;
    setLane(lanes.zx, l, on ? s.zx[l] : 0.0);
    setLane(lanes.zy, l, on ? s.zy[l] : 0.0);
    setLane(lanes.addX, l, on ? s.addX[l] : 0.0);
    setLane(lanes.addY, l, on ? s.addY[l] : 0.0);
    setLane(lanes.Zx, l, Z[0]);
    setLane(lanes.Zy, l, Z[1]);
    if (Plan::stepped) {
        setLane(lanes.dx, l, on ? s.dx[l] : 0.0);
        setLane(lanes.dy, l, on ? s.dy[l] : 0.0);
        setLane(lanes.dStep, l, on ? s.dStep[l] : 0.0);
    }
    if (Plan::deferred) {
        // As setLane sets them: a negative zero enters positive.
        d.x[l] = 0.0 + (on ? s.dx[l] : 0.0);
        d.y[l] = 0.0 + (on ? s.dy[l] : 0.0);
        d.step[l] = 0.0 + (on ? s.dStep[l] : 0.0);
    }
}

// The stepping lanes' values and counts back in the state, where the loop
// ends.
inline void storeLanes(DeepLaneState& s, LaneTrack& t, const ParkedLanes& p,
                       const LaneDerivatives* d, int steps) {
    for (unsigned left = t.stepping; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        s.zx[l] = p.zx[l];
        s.zy[l] = p.zy[l];
        if (d) {
            s.dx[l] = d->x[l];
            s.dy[l] = d->y[l];
        }
        syncLane(s, t, l, steps);
    }
}

// The loop of one instruction set, its vector type V, with the derivative
// stepped or not: runs of steps, each ended by a look at the lanes, until
// one is due for the walk or maxSteps are done.
template <class V, bool withDerivative>
int stepLanesOf(DeepLaneState& s, int maxSteps, unsigned& due) {
    using Plan = DerivativePlan<V, withDerivative>;
    const StepSetup<V> k(s, maxSteps);
    LaneTrack t;
    armLanes(s, t, k.maxSteps);
    LaneVectors<V> lanes;
    // The derivatives between the loop's stops: in d where deferred, in the
    // vectors otherwise.
    LaneDerivatives d;
    loadLanes<V, withDerivative>(s, t, lanes, d);
    if (Plan::carryW)
        takeW(lanes);
    DeferredValues values;
    LoopPosition at{0, k.markSpacing - (s.clock & (k.markSpacing - 1)), 0};
    ParkedLanes parked;
    for (;;) {
        const unsigned reported = runSteps<V, withDerivative>(s, t, k, lanes, at, d, values);
        if (Plan::deferred)
            takeDeferred<V>(s, t, values, at.pending, d);
        park<V, withDerivative>(lanes, parked, d);
        unsigned changed = 0;
        due = lookAtLanes(s, t, parked.zx, parked.zy, withDerivative ? &d : nullptr, reported,
                          at.steps, k.maxSteps, changed);
        if (due != 0 || at.steps >= k.maxSteps)
            break;
        unpark<V, withDerivative>(lanes, parked, d);
        for (; changed != 0; changed &= changed - 1)
            resetLane<V, withDerivative>(s, t, lowestSetBit(changed), lanes, d);
        if (Plan::carryW)
            takeW(lanes);
    }
    storeLanes(s, t, parked, withDerivative ? &d : nullptr, at.steps);
    s.clock += at.steps;
    return at.steps;
}

// The loop of one instruction set: its vector type V.
template <class V> int stepLanes(DeepLaneState& s, int maxSteps, unsigned& due) {
    return s.withDerivative ? stepLanesOf<V, true>(s, maxSteps, due)
                            : stepLanesOf<V, false>(s, maxSteps, due);
}

} // namespace
