// The lane-refilling escape-time loop, written once for every vector width.
#pragma once

// Included only by the kernel files, each compiled for its own instruction
// set. Everything here sits in an anonymous namespace and uses no library
// template, so that no function compiled for one instruction set can stand in
// for another's at link time.
//
// An Isa type supplies, for its vectors of `width` doubles:
//   Vec, Cmp (a per-lane condition), broadcast(d), noLanes(),
//   notBelow(s, limit)    lanes where !(s < limit), NaN included,
//   absAbove(v, limit)    lanes where |v| > limit, NaN excluded,
//   either(a, b), bits(c) (lane i is bit i), without(c, lanes),
//   select(v, lanes, w)   w in `lanes`, v elsewhere,
//   expand(v, lanes, src) the lanes in `lanes`, lowest first, take src[0],
//                         src[1], ...; src is read a whole vector wide,
//   store(out, v).
// Arithmetic is written with the vector operators; the build never fuses a
// multiply and an add, so every lane rounds exactly as the scalar code does.

#include "fractal/EscapeKernels.h"

namespace {

// The lowest k set bits of `lanes`.
inline unsigned lowestLanes(unsigned lanes, int k) {
    unsigned taken = 0;
    for (int i = 0; i < k; ++i) {
        taken |= lanes & (0u - lanes);
        lanes &= lanes - 1;
    }
    return taken;
}

// Evaluates the feed's points on V vectors of Isa::width lanes, iterated side
// by side so that the latency of one pass is hidden behind the others. A lane
// whose point escapes or passes the cap is coloured at once and takes the
// next point; the vectors run until every lane has drained. The orbits stay
// in registers throughout: no library call is made while lanes are running,
// except to claim a new run of points and, in modes 3 and 7, to colour.
//
// No per-lane iteration count is kept in the vectors: a lane's n is the
// number of passes since it took its point, and the cap is checked only when
// the earliest lane reaches its deadline, start + cap + 1 passes. A lane
// whose escape shows in the very pass that reaches its deadline has
// n = cap + 1 and counts as inside, as the scalar loop's limit test before
// its escape test decides.
//
// withDerivative carries mode 7's d <- 2 z d + 1 along: each pass steps it
// with the previous iterate (ox, oy), which is 0 in a lane's first pass as
// orbit entry 0 holds 0, in the reference's operation order. After an escape
// in pass n the steps j = 0 .. n - 1 are done, as orbitDerivative does them;
// a component beyond 1e9 raises a sticky flag where the reference returns.
//
// indexOfCount, when given, holds the index of an escape after n iterations
// for the modes where it depends on n alone.
template <class Isa, int V, bool withDerivative>
long long runLanes(const EvalParams& params, PointFeed& feed, int* indexes,
                   const int* indexOfCount) {
    using Vec = typename Isa::Vec;
    using Cmp = typename Isa::Cmp;
    constexpr int W = Isa::width;
    constexpr int lanes = V * W;
    constexpr unsigned everyLane = (1u << W) - 1;
    // The start pass of a lane without a point: its deadline never comes.
    constexpr long long idle = 1LL << 62;

    const long long cap = iterationCap(params);
    const Vec bailout = Isa::broadcast(params.bailout);
    const Vec zero = Isa::broadcast(0.0);
    const Vec one = Isa::broadcast(1.0);
    const Vec two = Isa::broadcast(2.0);
    const Vec derivativeLimit = Isa::broadcast(1000000000.0);
    const Vec juliaX = Isa::broadcast(params.juliaX);
    const Vec juliaY = Isa::broadcast(params.juliaY);

    // z = (x, y); d = x^2 - y^2, carried into the next pass; c = (cx, cy);
    // mode 7's derivative (dx, dy), the iterate it steps with (ox, oy) and
    // its overflow flags. Idle lanes sit at z = c = 0, which never escapes.
    Vec x[V], y[V], d[V], cx[V], cy[V], dx[V], dy[V], ox[V], oy[V];
    Cmp overflow[V];
    unsigned busy[V], freed[V];
    long long start[lanes];
    int position[lanes];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        x[v] = y[v] = d[v] = cx[v] = cy[v] = zero;
        dx[v] = dy[v] = ox[v] = oy[v] = zero;
        overflow[v] = Isa::noLanes();
        busy[v] = 0;
        freed[v] = everyLane;
    }
    for (int k = 0; k < lanes; ++k) {
        start[k] = idle;
        position[k] = 0;
    }

    PointRun run{nullptr, nullptr, nullptr, nullptr, 0, 0};
    int used = 0; // points of `run` already handed to lanes
    bool feedOpen = true;
    int busyLanes = 0;
    long long pass = 0;
    long long earliestStart = idle;
    long long iterations = 0;

    for (;;) {
        // Give the freed lanes the next points; lanes left without one go idle.
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const unsigned free = freed[v];
            if (free == 0)
                continue;
            unsigned wanting = free;
            unsigned filled = 0;
            while (wanting != 0) {
                if (used == run.count) {
                    if (!feedOpen || !nextPoints(feed, run)) {
                        feedOpen = false;
                        break;
                    }
                    used = 0;
                }
                const int available = run.count - used;
                const int wanted = __builtin_popcount(wanting);
                const unsigned taken = lowestLanes(wanting, wanted < available ? wanted : available);
                x[v] = Isa::expand(x[v], taken, run.re + used);
                y[v] = Isa::expand(y[v], taken, run.im + used);
                for (unsigned rest = taken; rest != 0; rest &= rest - 1) {
                    const int k = v * W + __builtin_ctz(rest);
                    position[k] = run.first + used++;
                    start[k] = pass;
                }
                wanting &= ~taken;
                filled |= taken;
            }
            if (wanting != 0) {
                for (unsigned rest = wanting; rest != 0; rest &= rest - 1)
                    start[v * W + __builtin_ctz(rest)] = idle;
                x[v] = Isa::select(x[v], wanting, zero);
                y[v] = Isa::select(y[v], wanting, zero);
            }
            if (params.juliaMode) {
                cx[v] = Isa::select(Isa::select(cx[v], filled, juliaX), wanting, zero);
                cy[v] = Isa::select(Isa::select(cy[v], filled, juliaY), wanting, zero);
            } else {
                // The iteration starts at c itself.
                cx[v] = Isa::select(cx[v], free, x[v]);
                cy[v] = Isa::select(cy[v], free, y[v]);
            }
            // Exact for the running lanes too: it is what their last pass left.
            d[v] = x[v] * x[v] - y[v] * y[v];
            if (withDerivative) {
                dx[v] = Isa::select(dx[v], free, zero);
                dy[v] = Isa::select(dy[v], free, zero);
                ox[v] = Isa::select(ox[v], free, zero);
                oy[v] = Isa::select(oy[v], free, zero);
                overflow[v] = Isa::without(overflow[v], free);
            }
            busy[v] = (busy[v] & ~free) | filled;
            busyLanes += __builtin_popcount(filled);
        }
        if (busyLanes == 0)
            break;
        if (earliestStart == idle) {
            for (int k = 0; k < lanes; ++k)
                earliestStart = start[k] < earliestStart ? start[k] : earliestStart;
        }
        const long long deadline = earliestStart + cap + 1;

        // Passes until a lane escapes or reaches the deadline, with one
        // combined escape test per pass.
        for (;;) {
            Cmp escaped = Isa::noLanes();
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                if (withDerivative) {
                    const Vec re = dx[v] * ox[v] - dy[v] * oy[v];
                    const Vec im = dy[v] * ox[v] + dx[v] * oy[v];
                    dx[v] = two * re + one;
                    dy[v] = two * im;
                    overflow[v] = Isa::either(overflow[v],
                                              Isa::either(Isa::absAbove(dx[v], derivativeLimit),
                                                          Isa::absAbove(dy[v], derivativeLimit)));
                }
                // x + x doubles exactly as 2 * x does.
                const Vec xNew = d[v] + cx[v];
                const Vec yNew = (x[v] + x[v]) * y[v] + cy[v];
                x[v] = xNew;
                y[v] = yNew;
                if (withDerivative) {
                    ox[v] = xNew;
                    oy[v] = yNew;
                }
                const Vec x2 = xNew * xNew;
                const Vec y2 = yNew * yNew;
                d[v] = x2 - y2;
                escaped = Isa::either(escaped, Isa::notBelow(x2 + y2, bailout));
            }
            ++pass;
            if (Isa::bits(escaped) != 0 || pass >= deadline)
                break;
        }

        // Colour the lanes that are done.
        const bool due = pass >= deadline;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const Vec r2 = x[v] * x[v] + y[v] * y[v];
            unsigned done = Isa::bits(Isa::notBelow(r2, bailout));
            if (due)
                for (int lane = 0; lane < W; ++lane)
                    if (start[v * W + lane] + cap + 1 <= pass)
                        done |= 1u << lane;
            done &= busy[v];
            freed[v] = done;
            if (done == 0)
                continue;
            double r2s[W], dxs[W], dys[W];
            Isa::store(r2s, r2);
            if (withDerivative) {
                Isa::store(dxs, dx[v]);
                Isa::store(dys, dy[v]);
            }
            const unsigned overflowed = withDerivative ? Isa::bits(overflow[v]) : 0u;
            for (unsigned rest = done; rest != 0; rest &= rest - 1) {
                const int lane = __builtin_ctz(rest);
                const int k = v * W + lane;
                const int n = static_cast<int>(pass - start[k]);
                if (start[k] == earliestStart)
                    earliestStart = idle; // look again once the lanes are refilled
                iterations += n;
                int index = insideIndex;
                if (n <= cap) {
                    if (indexOfCount != nullptr) {
                        index = indexOfCount[n];
                    } else {
                        const OrbitDerivative derivative{
                            withDerivative ? dxs[lane] : 0.0, withDerivative ? dys[lane] : 0.0,
                            ((overflowed >> lane) & 1u) != 0};
                        index = escapedIndex(params, n, r2s[lane], derivative);
                    }
                }
                indexes[position[k]] = index;
            }
            busyLanes -= __builtin_popcount(done);
        }
    }
    return iterations;
}

} // namespace
