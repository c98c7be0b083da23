// The deep lanes' step loop, written once over groups of vectors and compiled once per instruction set.
// Included by one file per instruction set, after the header of its vector
// type (fractal/vectors); everything here has internal linkage, so no copy
// built for one instruction set can stand in for another.
#pragma once

#include "fractal/platform/Compiler.h"
#include "fractal/vectors/LaneArray.h"
#include "fractal/deep/lanes/DeepLanes.h"
#include "fractal/deep/DeepRuns.h"
#include "fractal/deep/PerturbedStep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The deepLaneCount lanes as groups of V::width lanes, one vector each:
// V is the instruction set's own vector (or its plain-array stand-in), as
// wider ones would be split, and their comparisons taken apart lane by lane.
template <class V>
struct LaneGroups {
    using Vec = V;
    static constexpr int width = V::width;
    static constexpr std::size_t groups = deepLaneCount / width;

    Vec v[groups];

    // Every access to a group goes by a constant index, here and in the
    // loop (unrolled): one variable index anywhere, and the compiler keeps
    // all the groups in memory, the loop's steps included.
    FRACTAL_ALWAYS_INLINE void load(const double* p) {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g)
            std::memcpy(&v[g], p + g * width, sizeof(Vec));
    }
    FRACTAL_ALWAYS_INLINE void store(double* p) const {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g)
            std::memcpy(p + g * width, &v[g], sizeof(Vec));
    }
};

// Both parts of each lane's reference entry `step`: one load per lane,
// then unpacking into a vector of real parts and one of imaginary parts.
template <class V>
FRACTAL_ALWAYS_INLINE void loadReference(LaneGroups<V>& re, LaneGroups<V>& im,
                                         const double* const* z, int step) {
    const std::size_t at = 2 * static_cast<std::size_t>(step);
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g)
        V::loadPairs(z + g * V::width, at, re.v[g], im.v[g]);
}

// A lane that reported after a step, taken on here as deep::Walk would take
// it (finishStep, then advance, while something is due), as long as all it
// needs are rebases and runs of the table that keep z in the double range.
// Every return to the walk (false) leaves the lane just after a step or a
// run, where the walk's finishStep comes next; true: plain steps are next.
inline bool rebaseOrTakeRunInPlace(DeepLaneState& s, int l) {
    for (;;) {
        const DeepLaneState::Orbit& o = s.orbit[l];
        const long long m = s.m[l];
        const double* Z = o.z + 2 * m;
        const double zx = s.zx[l], zy = s.zy[l];
        const double fx = Z[0] + zx, fy = Z[1] + zy;
        const double r2 = fx * fx + fy * fy;
        const double z2 = zx * zx + zy * zy;
        if (s.remaining[l] < 0.0 || !(r2 < s.bailout) || !(z2 >= deepSmallestDoubleNorm))
            return false; // the limit, an escape, or extended range
        const bool atEnd = m == o.last;
        const double mark = o.marks[m];
        // Infinity marks the end, and an entry near the bailout, whose escape
        // the walk decides on the exact gap.
        if (mark == HUGE_VAL && !(atEnd && !o.lastNearBailout))
            return false;
        if (r2 < z2 || atEnd) {
            if (!(r2 >= deepSmallestDoubleNorm))
                return false; // the rebased value needs extended range
            s.zx[l] = fx;
            s.zy[l] = fy;
            s.orbit[l] = s.rebased[l];
            s.nextSpecial[l] = -1;
            s.m[l] = 0; // no run starts at 0: a plain step is next
            return true;
        }
        if (!(z2 < mark))
            return true;
        const int level = longestRun(*o.table, m, s.remaining[l], z2);
        if (level == 0)
            return true;
        double x = zx, y = zy;
        const BlaRun& run = runAt(*o.table, m, level);
        if (!runInDoubles(run, x, y, s.cx[l], s.cy[l], s.cExponent[l]))
            return false;
        if (s.withDerivative)
            runLaneDerivative(s, l, run);
        const long long length = 1LL << level;
        s.zx[l] = x;
        s.zy[l] = y;
        s.m[l] = m + length;
        s.remaining[l] -= static_cast<double>(length);
        s.inRuns[l] += length;
        ++s.runsTaken[l];
    }
}

// Where each lane stands within one call of the loop.
struct LaneTrack {
    const double* z[deepLaneCount]; // lane l's entry at loop step k: z[l] + 2 k
    const double* marks[deepLaneCount]; // and its mark: marks[l] + k
    long long start[deepLaneCount]; // a stepping lane's index at loop step k: start + k
    int since[deepLaneCount];       // the step its counts in the state were brought up to
    // The step at which the loop must look at the lane: a stepping lane's
    // limit or next entry whose mark is infinity, or when a waiting lane
    // falls into step.
    int until[deepLaneCount];
    unsigned stepping = 0, waiting = 0;
    unsigned marked = 0; // stepping lanes on an orbit with marks
};

// The address that, indexed by the loop's step count, reads `at` at step
// `steps`, for arrays of `stride` doubles a step (it may lie before the
// array; only the entries from `at` on are read).
inline const double* stepBase(const double* at, int steps, int stride) {
    const std::uintptr_t back = static_cast<std::uintptr_t>(steps) *
                                static_cast<std::uintptr_t>(stride) * sizeof(double);
    return reinterpret_cast<const double*>(reinterpret_cast<std::uintptr_t>(at) - back);
}

inline const double* entryBase(const double* at, int steps) { return stepBase(at, steps, 2); }
inline const double* markBase(const double* at, int steps) { return stepBase(at, steps, 1); }

// A stepping lane's index and counts in the state, brought up to step `steps`.
inline void syncLane(DeepLaneState& s, LaneTrack& t, int l, int steps) {
    const int taken = steps - t.since[l];
    s.m[l] = t.start[l] + steps;
    s.remaining[l] -= taken;
    s.stepped[l] += taken;
    t.since[l] = steps;
}

// Sets lane l going at step `steps` from where the state says it stands:
// stepping, or waiting until its index falls into step with the clock.
FRACTAL_ALWAYS_INLINE void armLane(DeepLaneState& s, LaneTrack& t, int l, int steps,
                                   int maxSteps) {
    const unsigned bit = 1u << l;
    const DeepLaneState::Orbit& o = s.orbit[l];
    const long long m = s.m[l];
    const long long wait = (m - o.markFrom - (s.clock + steps)) & o.markMask;
    if (wait != 0) {
        t.stepping &= ~bit;
        t.waiting |= bit;
        t.marked &= ~bit;
        t.z[l] = entryBase(deepIdleEntries, steps);
        t.marks[l] = markBase(deepIdleEntries, steps);
        t.until[l] = static_cast<int>(std::min<long long>(steps + wait, maxSteps));
        return;
    }
    t.waiting &= ~bit;
    t.stepping |= bit;
    t.marked = o.markMask != 0 ? t.marked | bit : t.marked & ~bit;
    t.z[l] = entryBase(o.z + 2 * m, steps);
    t.marks[l] = markBase(o.marks + m, steps);
    t.start[l] = m - steps;
    t.since[l] = steps;
    // The lane's next special entry stays what it was while the lane
    // moves towards it on the same orbit: searched for only once it is
    // passed or unknown.
    long long& special = s.nextSpecial[l];
    if (!(special > m)) {
        const long long* end = o.specials + o.specialCount;
        const long long* found = std::upper_bound(o.specials, end, m);
        special = found != end ? *found : deepNoSpecial;
    }
    const long long ahead = std::min(static_cast<long long>(s.remaining[l]) + 1, special - m);
    t.until[l] = static_cast<int>(std::min<long long>(steps + ahead, maxSteps));
}

// The step at which the loop must next look at its lanes: their marks on
// the clock, their limits and entries whose mark is infinity, and waiting
// lanes falling into step. Stopping at every look of the clock measured
// faster, with AVX-512 and with AVX2, than staying in the loop where no run
// was due.
inline int nextLook(const DeepLaneState& s, const LaneTrack& t, int steps, int maxSteps) {
    const long long mask = s.markSpacing - 1;
    const long long tick = steps + (mask + 1) - ((s.clock + steps) & mask);
    int next = static_cast<int>(std::min<long long>(tick, maxSteps));
    for (unsigned left = t.stepping | t.waiting; left != 0; left &= left - 1)
        next = std::min(next, t.until[lowestSetBit(left)]);
    return next;
}

// The lanes' derivatives as the loop holds them, between two vector loads.
struct LaneDerivatives {
    alignas(64) double x[deepLaneCount], y[deepLaneCount], step[deepLaneCount];
};

// What the loop stops for at step `steps`, with the lanes' values x, y (and
// derivatives d, where the state carries them): lanes that reported on
// their values or marks (`reported`), and lanes at their `until`. Each
// takes its rebases and runs of the table in place and goes on, or is due
// for the walk; returns the lanes due, and in `changed` the lanes whose
// vectors must be set anew from the state (zeros where they do not step),
// their values in x, y and d already set anew.
FRACTAL_NOINLINE inline unsigned lookAtLanes(DeepLaneState& s, LaneTrack& t,
                                             double* x, double* y, LaneDerivatives* d,
                                             unsigned reported, int steps,
                                             int maxSteps, unsigned& changed) {
    unsigned look = reported;
    for (unsigned left = t.stepping; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        if (t.until[l] == steps)
            look |= 1u << l;
    }
    changed = look;
    for (unsigned left = t.waiting; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        if (t.until[l] == steps) {
            armLane(s, t, l, steps, maxSteps);
            changed |= 1u << l;
        }
    }
    unsigned due = 0;
    for (; look != 0; look &= look - 1) {
        const int l = lowestSetBit(look);
        s.zx[l] = x[l];
        s.zy[l] = y[l];
        if (d) {
            s.dx[l] = d->x[l];
            s.dy[l] = d->y[l];
        }
        syncLane(s, t, l, steps);
        if (rebaseOrTakeRunInPlace(s, l)) {
            armLane(s, t, l, steps, maxSteps);
        } else {
            due |= 1u << l;
            t.stepping &= ~(1u << l);
        }
    }
    for (unsigned left = changed; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        x[l] = s.zx[l];
        y[l] = s.zy[l];
        if (d) {
            d->x[l] = s.dx[l];
            d->y[l] = s.dy[l];
            d->step[l] = s.dStep[l];
        }
    }
    return due;
}

// Lane l of the vectors set to `value`. As 0 + value: a negative zero
// enters positive, and a zero's sign can reach the colours, which are held
// bit for bit. Every group is visited (see LaneGroups); select reads only
// a group's own bits of the mask.
template <class V>
FRACTAL_ALWAYS_INLINE void setLane(LaneGroups<V>& v, int l, double value) {
    const V wanted = V::broadcast(0.0 + value);
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g)
        v.v[g] = select((1u << l) >> (g * V::width), wanted, v.v[g]);
}

// The lanes `lanes` rebase where they stand, at step `steps`, as
// rebaseOrTakeRunInPlace would: z becomes Z + z, and the lane goes on from the start
// of the orbit rebasing leads to, which has no marks to wait for. False,
// changing nothing, where one of them needs more (a value below the double
// range).
template <class V>
FRACTAL_ALWAYS_INLINE bool rebaseInLoop(DeepLaneState& s, LaneTrack& t,
                                        unsigned lanes, int steps, int maxSteps,
                                        LaneGroups<V>& zx, LaneGroups<V>& zy,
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

// The lanes whose |z|^2 lies below their mark at step `steps`: a run of the
// table starts there for them.
template <class V>
FRACTAL_ALWAYS_INLINE unsigned lanesBelowMarks(const LaneGroups<V>& zx, const LaneGroups<V>& zy,
                                               const double* const* marks, int steps) {
    unsigned below = 0;
    FRACTAL_UNROLL_8
    for (std::size_t g = 0; g < LaneGroups<V>::groups; ++g) {
        const V z2 = zx.v[g] * zx.v[g] + zy.v[g] * zy.v[g];
        const V mark = V::loadEach(marks + g * V::width, static_cast<std::size_t>(steps));
        below |= lessBits(z2, mark) << static_cast<unsigned>(g * V::width);
    }
    return below;
}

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
// the derivative (see stepLanesOf): 64 of them take 8 KiB.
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

// The loop of one instruction set, its vector type V, with the derivative
// stepped beside z or not.
template <class V, bool withDerivative>
int stepLanesOf(DeepLaneState& s, int maxSteps, unsigned& due) {
    using Lanes = LaneGroups<V>;
    using Vec = V;
    constexpr int width = V::width;
    constexpr std::size_t groups = Lanes::groups;
    if (maxSteps > deepLaneMaxSteps)
        maxSteps = deepLaneMaxSteps;
    LaneTrack t;
    for (int l = 0; l < deepLaneCount; ++l) {
        t.z[l] = deepIdleEntries;
        t.marks[l] = deepIdleEntries;
        if (s.active[l] != 0.0)
            armLane(s, t, l, 0, maxSteps);
    }
    // Lanes whose rebase leads to an orbit without marks: they need not
    // wait after it.
    unsigned quickRebase = 0;
    for (int l = 0; l < deepLaneCount; ++l)
        quickRebase |= static_cast<unsigned>(s.rebased[l].markMask == 0) << l;
    // With many groups of lanes (SSE2's four, the plain lanes' eight) the
    // derivatives are not stepped beside z: their vectors and z's together
    // outnumber the registers, and the spills would cost more than the
    // derivatives' own arithmetic. The loop keeps each step's w = Z + z
    // (which its checks compute anyway) instead, and a pass of its own
    // steps the derivatives through them every deepDeferredSteps steps and
    // wherever the loop stops: z never depends on them, so they take the
    // very same steps and rescales. With fewer groups the two chains of
    // steps are better taken side by side.
    constexpr bool deferred = withDerivative && groups >= 4;
    constexpr bool stepped = withDerivative && !deferred; // beside z
    Lanes zx, zy, addX, addY, Zx, Zy, dx, dy, dStep;
    // The derivatives between the loop's stops: in d where deferred, in dx,
    // dy and dStep otherwise.
    LaneDerivatives d;
    {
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
        zx.load(values[0]);
        zy.load(values[1]);
        addX.load(values[2]);
        addY.load(values[3]);
        Zx.load(values[4]);
        Zy.load(values[5]);
        if (stepped) {
            dx.load(values[6]);
            dy.load(values[7]);
            dStep.load(values[8]);
        }
        if (deferred) {
            std::memcpy(d.x, values[6], sizeof d.x);
            std::memcpy(d.y, values[7], sizeof d.y);
            std::memcpy(d.step, values[8], sizeof d.step);
        }
    }
    // With the derivative stepped beside z, each lane's Z + z before its
    // next step: the checks after a step compute it anyway. Carried from
    // them where the registers hold it (one group of lanes, AVX-512's 32
    // registers); with more groups (AVX2's 16) the extra live vectors would
    // spill, and computing it again costs less.
    constexpr bool carryW = stepped && groups == 1;
    Lanes wx, wy;
    const auto takeW = [&] {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g) {
            wx.v[g] = Zx.v[g] + zx.v[g];
            wy.v[g] = Zy.v[g] + zy.v[g];
        }
    };
    if (carryW)
        takeW();
    // Deferred: the values w of the steps not yet taken by the
    // derivatives, and the next step's at `pending`.
    DeferredValues deferredValues;
    int pending = 0;
    const auto keepW = [&] {
        FRACTAL_UNROLL_8
        for (std::size_t g = 0; g < groups; ++g) {
            const Vec fx = Zx.v[g] + zx.v[g], fy = Zy.v[g] + zy.v[g];
            std::memcpy(deferredValues.w[pending][0] + g * width, &fx, sizeof(Vec));
            std::memcpy(deferredValues.w[pending][1] + g * width, &fy, sizeof(Vec));
        }
    };
    const auto takeDeferred = [&] {
        stepDeferredDerivatives<V>(s, t.stepping, deferredValues, pending, d);
        if (pending != 0)
            std::memcpy(deferredValues.w[0], deferredValues.w[pending], sizeof deferredValues.w[0]);
        pending = 0;
    };
    const Vec bailout = Vec::broadcast(s.bailout);
    const Vec smallest = Vec::broadcast(deepSmallestDoubleNorm);
    const Vec two = Vec::broadcast(2.0);
    const Vec scaleTop = Vec::broadcast(0x1p400), scaleBottom = Vec::broadcast(0x1p-400);
    int steps = 0;
    due = 0;
    // The lanes look at their marks together, every markSpacing steps of
    // the clock, in one vector comparison.
    const long long spacing = s.markSpacing;
    long long markStep = spacing - (s.clock & (spacing - 1));
    alignas(64) double x[deepLaneCount], y[deepLaneCount];
    for (;;) {
        int next = nextLook(s, t, steps, maxSteps);
        unsigned reported = 0;
        if (deferred)
            keepW();
        while (steps < next) {
            // Unrolled, so that every group's vectors stay in registers.
            FRACTAL_UNROLL_8
            for (std::size_t g = 0; g < groups; ++g) {
                if (stepped) {
                    if (!carryW) {
                        wx.v[g] = Zx.v[g] + zx.v[g];
                        wy.v[g] = Zy.v[g] + zy.v[g];
                    }
                    derivativeStep(wx.v[g], wy.v[g], dx.v[g], dy.v[g], dStep.v[g], two);
                }
                perturbedStep(Zx.v[g], Zy.v[g], zx.v[g], zy.v[g], addX.v[g], addY.v[g]);
            }
            ++steps;
            loadReference(Zx, Zy, t.z, steps);
            if (deferred)
                ++pending;
            unsigned other = 0, rebase = 0, rescale = 0;
            FRACTAL_UNROLL_8
            for (std::size_t g = 0; g < groups; ++g) {
                const Vec fx = Zx.v[g] + zx.v[g], fy = Zy.v[g] + zy.v[g];
                if (carryW) {
                    wx.v[g] = fx;
                    wy.v[g] = fy;
                }
                if (deferred) {
                    std::memcpy(deferredValues.w[pending][0] + g * width, &fx, sizeof(Vec));
                    std::memcpy(deferredValues.w[pending][1] + g * width, &fy, sizeof(Vec));
                }
                const Vec r2 = fx * fx + fy * fy;
                const Vec z2 = zx.v[g] * zx.v[g] + zy.v[g] * zy.v[g];
                const unsigned shift = static_cast<unsigned>(g * width);
                // !(r2 < bailout) rather than r2 >= bailout: a NaN reports too.
                other |= (notLessBits(r2, bailout) | lessBits(z2, smallest)) << shift;
                rebase |= lessBits(r2, z2) << shift;
                if (stepped) {
                    // ScaledDerivative::outOfRange, lane by lane: !(size >
                    // bottom) as size <= bottom, which differs only for a
                    // NaN, outside either way.
                    const Vec size = abs(dx.v[g]) + abs(dy.v[g]);
                    rescale |= outsideBits(size, scaleBottom, scaleTop) << shift;
                }
            }
            if (stepped && (rescale & t.stepping) != 0) {
                dx.store(d.x);
                dy.store(d.y);
                dStep.store(d.step);
                rescaleInLoop(s, rescale & t.stepping, d);
                dx.load(d.x);
                dy.load(d.y);
                dStep.load(d.step);
            }
            if (deferred && pending == deepDeferredSteps)
                takeDeferred();
            if (steps == markStep) {
                markStep += spacing;
                if ((t.stepping & t.marked) != 0)
                    other |= lanesBelowMarks(zx, zy, t.marks, steps);
            }
            reported = (other | rebase) & t.stepping;
            if (reported == 0)
                continue;
            // Rebases onto an orbit without marks, where nothing else is due
            // at this step, are taken here without stopping the loop.
            if (steps == next || (other & t.stepping) != 0 || (reported & ~quickRebase) != 0 ||
                !rebaseInLoop(s, t, reported, steps, maxSteps, zx, zy, Zx, Zy))
                break;
            reported = 0;
            if (carryW)
                takeW();
            if (deferred)
                keepW();
            next = std::min(next, nextLook(s, t, steps, maxSteps));
        }
        if (deferred)
            takeDeferred();
        // Through memory, so that no vector lives across the call and the
        // loop keeps them all in registers.
        alignas(64) double v[4][deepLaneCount];
        zx.store(x);
        zy.store(y);
        addX.store(v[0]);
        addY.store(v[1]);
        Zx.store(v[2]);
        Zy.store(v[3]);
        if (stepped) {
            dx.store(d.x);
            dy.store(d.y);
            dStep.store(d.step);
        }
        unsigned changed = 0;
        due = lookAtLanes(s, t, x, y, withDerivative ? &d : nullptr, reported, steps, maxSteps,
                          changed);
        if (due != 0 || steps >= maxSteps)
            break;
        zx.load(x);
        zy.load(y);
        addX.load(v[0]);
        addY.load(v[1]);
        Zx.load(v[2]);
        Zy.load(v[3]);
        if (stepped) {
            dx.load(d.x);
            dy.load(d.y);
            dStep.load(d.step);
        }
        for (; changed != 0; changed &= changed - 1) {
            const int l = lowestSetBit(changed);
            const bool on = (t.stepping >> l) & 1u;
            const double* Z = on ? s.orbit[l].z + 2 * s.m[l] : deepIdleEntries;
            setLane(zx, l, on ? s.zx[l] : 0.0);
            setLane(zy, l, on ? s.zy[l] : 0.0);
            setLane(addX, l, on ? s.addX[l] : 0.0);
            setLane(addY, l, on ? s.addY[l] : 0.0);
            setLane(Zx, l, Z[0]);
            setLane(Zy, l, Z[1]);
            if (stepped) {
                setLane(dx, l, on ? s.dx[l] : 0.0);
                setLane(dy, l, on ? s.dy[l] : 0.0);
                setLane(dStep, l, on ? s.dStep[l] : 0.0);
            }
            if (deferred) {
                // As setLane sets them: a negative zero enters positive.
                d.x[l] = 0.0 + (on ? s.dx[l] : 0.0);
                d.y[l] = 0.0 + (on ? s.dy[l] : 0.0);
                d.step[l] = 0.0 + (on ? s.dStep[l] : 0.0);
            }
        }
        if (carryW)
            takeW();
    }
    for (unsigned left = t.stepping; left != 0; left &= left - 1) {
        const int l = lowestSetBit(left);
        s.zx[l] = x[l];
        s.zy[l] = y[l];
        if (withDerivative) {
            s.dx[l] = d.x[l];
            s.dy[l] = d.y[l];
        }
        syncLane(s, t, l, steps);
    }
    s.clock += steps;
    return steps;
}

// The loop of one instruction set: its vector type V.
template <class V>
int stepLanes(DeepLaneState& s, int maxSteps, unsigned& due) {
    return s.withDerivative ? stepLanesOf<V, true>(s, maxSteps, due)
                            : stepLanesOf<V, false>(s, maxSteps, due);
}

} // namespace
