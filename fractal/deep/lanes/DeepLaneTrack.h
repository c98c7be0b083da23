// Where each deep lane stands within one call of the step loop, and the loop's looks at its lanes between runs of steps.
// Included by DeepLaneLoop.h, in one file per instruction set after the
// header of its vector type (fractal/vectors); everything here has internal
// linkage, so no copy built for one instruction set can stand in for
// another.
#pragma once

#include "fractal/platform/Compiler.h"
#include "fractal/deep/lanes/DeepLanes.h"
#include "fractal/deep/DeepRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Where each lane stands within one call of the loop.
struct LaneTrack {
    const double* z[deepLaneCount];     // lane l's entry at loop step k: z[l] + 2 k
    const double* marks[deepLaneCount]; // and its mark: marks[l] + k
    long long start[deepLaneCount];     // a stepping lane's index at loop step k: start + k
    int since[deepLaneCount];           // the step its counts in the state were brought up to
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
    const std::uintptr_t back =
        static_cast<std::uintptr_t>(steps) * static_cast<std::uintptr_t>(stride) * sizeof(double);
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
FRACTAL_ALWAYS_INLINE void armLane(DeepLaneState& s, LaneTrack& t, int l, int steps, int maxSteps) {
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

// The lanes with a texel set going at the loop's step 0; the others read
// zeros.
FRACTAL_ALWAYS_INLINE void armLanes(DeepLaneState& s, LaneTrack& t, int maxSteps) {
    for (int l = 0; l < deepLaneCount; ++l) {
        t.z[l] = deepIdleEntries;
        t.marks[l] = deepIdleEntries;
        if (s.active[l] != 0.0)
            armLane(s, t, l, 0, maxSteps);
    }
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
FRACTAL_NOINLINE inline unsigned lookAtLanes(DeepLaneState& s, LaneTrack& t, double* x, double* y,
                                             LaneDerivatives* d, unsigned reported, int steps,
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

} // namespace
