// The escape-time loops of the vector kernels, written once for every vector width.
#pragma once

// Included only by the kernel files, each compiled for its own instruction
// set. Everything here has internal linkage and uses no library template, so
// that no function compiled for one instruction set can stand in for
// another's at link time.
//
// An Isa type supplies, for its vectors of `width` doubles:
//   Vec, Cmp (a per-lane condition), broadcast(d), load(p), store(p, v),
//   noLanes(), fromBits(b), bits(c) (lane i is bit i), either(a, b),
//   without(c, lanes),
//   notBelow(s, limit)    lanes where !(s < limit), NaN included,
//   notBelowIn(m, s, limit)
//                         the same, limited to the lanes of m,
//   absAboveIn(m, v, limit)
//                         lanes of m where |v| > limit, NaN excluded,
//   select(v, lanes, w)   w in `lanes`, v elsewhere,
//   merge(v, m, w)        w in the lanes of m, v elsewhere,
//   expand(v, lanes, src) the lanes in `lanes`, lowest first, take src[0],
//                         src[1], ...; src is read a whole vector wide,
//   min(a, b)             lane by lane, lowest(v) the smallest lane,
//   Count (64-bit counts), noCounts(), countUp(n, m) (n + 1 in the lanes of
//   m), storeCounts(p, n),
//   colourByCount(out, lanes, n, table)
//                         out[i] = table[n[i]] for the lanes i in `lanes`.
// Arithmetic is written with the vector operators. The build never fuses a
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

// What every pass needs, as vectors.
template <class Isa>
struct Constants {
    using Vec = typename Isa::Vec;
    Vec bailout, juliaX, juliaY;
    Vec zero = Isa::broadcast(0.0);
    Vec one = Isa::broadcast(1.0);
    Vec two = Isa::broadcast(2.0);
    Vec derivativeLimit = Isa::broadcast(1000000000.0);

    explicit Constants(const EvalParams& params)
        : bailout(Isa::broadcast(params.bailout)), juliaX(Isa::broadcast(params.juliaX)),
          juliaY(Isa::broadcast(params.juliaY)) {}
};

// One vector of orbits: z = (x, y); d = x^2 - y^2, carried into the next
// pass; c = (cx, cy); mode 7's derivative (dx, dy), the iterate it steps
// with (ox, oy) and its overflow flags; the lanes holding a point; in the
// screening the passes each has run, in the lanes the pass each started at.
template <class Isa>
struct Orbits {
    typename Isa::Vec x, y, d, cx, cy, dx, dy, ox, oy, start;
    typename Isa::Cmp overflow, running;
    typename Isa::Count count;
};

// `count` values from src into a vector, zeros after them.
template <class Isa>
inline typename Isa::Vec loadSome(const double* src, int count) {
    if (count >= Isa::width)
        return Isa::load(src);
    double part[Isa::width] = {};
    for (int i = 0; i < count; ++i)
        part[i] = src[i];
    return Isa::load(part);
}

// Starts the lanes in `lanes` at the points re and im already in x and y.
template <class Isa, bool withDerivative>
inline __attribute__((always_inline)) void startLanes(Orbits<Isa>& o, unsigned lanes,
                                                      const EvalParams& params,
                                                      const Constants<Isa>& k) {
    if (params.juliaMode) {
        o.cx = Isa::select(o.cx, lanes, k.juliaX);
        o.cy = Isa::select(o.cy, lanes, k.juliaY);
    } else {
        // The iteration starts at c itself.
        o.cx = Isa::select(o.cx, lanes, o.x);
        o.cy = Isa::select(o.cy, lanes, o.y);
    }
    // Exact for the other lanes too: it is what their last pass left.
    o.d = o.x * o.x - o.y * o.y;
    if (withDerivative) {
        o.dx = Isa::select(o.dx, lanes, k.zero);
        o.dy = Isa::select(o.dy, lanes, k.zero);
        o.ox = Isa::select(o.ox, lanes, k.zero);
        o.oy = Isa::select(o.oy, lanes, k.zero);
        o.overflow = Isa::without(o.overflow, lanes);
    }
}

// One pass over a vector: z <- z^2 + c in every lane or, with `freeze` (the
// screening), only in the running lanes, whose count it advances; the others
// keep the orbit, and so the r2, of their escape. Returns the lanes that
// escaped in this pass: any lane without `freeze`, running lanes with it.
//
// withDerivative carries mode 7's d <- 2 z d + 1 along: each pass steps it
// with the previous iterate (ox, oy), which is 0 in a lane's first pass as
// orbit entry 0 holds 0, in the reference's operation order. After an escape
// in pass n the steps j = 0 .. n - 1 are done, as orbitDerivative does them;
// a component beyond 1e9 raises a sticky flag where the reference returns.
template <class Isa, bool freeze, bool withDerivative>
inline __attribute__((always_inline)) typename Isa::Cmp step(Orbits<Isa>& o,
                                                             const Constants<Isa>& k) {
    using Vec = typename Isa::Vec;
    if (withDerivative) {
        const Vec re = o.dx * o.ox - o.dy * o.oy;
        const Vec im = o.dy * o.ox + o.dx * o.oy;
        const Vec dxNew = k.two * re + k.one;
        const Vec dyNew = k.two * im;
        o.dx = freeze ? Isa::merge(o.dx, o.running, dxNew) : dxNew;
        o.dy = freeze ? Isa::merge(o.dy, o.running, dyNew) : dyNew;
        o.overflow =
            Isa::either(o.overflow, Isa::either(Isa::absAboveIn(o.running, o.dx, k.derivativeLimit),
                                                Isa::absAboveIn(o.running, o.dy, k.derivativeLimit)));
    }
    // 2 * x * y as the reference computes it: (2 * x) * y.
    const Vec xNew = o.d + o.cx;
    const Vec yNew = k.two * o.x * o.y + o.cy;
    // Merging straight into the state lets each merge fold into the
    // arithmetic; the squares then come from the merged z.
    o.x = freeze ? Isa::merge(o.x, o.running, xNew) : xNew;
    o.y = freeze ? Isa::merge(o.y, o.running, yNew) : yNew;
    if (withDerivative) {
        o.ox = o.x;
        o.oy = o.y;
    }
    const Vec x2 = o.x * o.x;
    const Vec y2 = o.y * o.y;
    if (!freeze) {
        o.d = x2 - y2;
        return Isa::notBelow(x2 + y2, k.bailout);
    }
    o.count = Isa::countUp(o.count, o.running);
    o.d = Isa::merge(o.d, o.running, x2 - y2);
    return Isa::notBelowIn(o.running, x2 + y2, k.bailout);
}

// The index of a point that escaped after n iterations, its last iterate
// at r2; inside past the cap.
inline int colourOf(const EvalParams& params, const int* indexOfCount, long long cap, int n,
                    double r2, const OrbitDerivative& derivative) {
    if (n > cap)
        return insideIndex;
    if (indexOfCount != nullptr)
        return indexOfCount[n];
    return escapedIndex(params, n, r2, derivative);
}

// Points left to iterate in full: plane points, readable a whole vector
// past count, and their positions in the batch.
struct Survivors {
    static constexpr int padding = 8;
    double re[pointChunk + padding];
    double im[pointChunk + padding];
    int position[pointChunk];
    int count;
};

// Most texels of a shallow view escape within a few iterations, where the
// per-point work of the refilling lanes would cost more than the iterations.
// The screening runs a whole run of points S vectors at a time for up to
// `passes` passes, without refilling, freezing the lanes that escape; it
// colours those and leaves the others in `out`, to be iterated again from
// the start by the lanes. Returns the iterations of the points it coloured.
template <class Isa, int S, bool withDerivative>
__attribute__((noinline)) long long screenRun(const EvalParams& params, const int* indexOfCount,
                                              const PointRun& run, int passes, int* indexes,
                                              Survivors& out) {
    using Vec = typename Isa::Vec;
    constexpr int W = Isa::width;
    static_assert(W <= Survivors::padding, "survivors are read a vector at a time");
    const Vec stepX = Isa::broadcast(params.stepX);
    const Vec stepY = Isa::broadcast(params.stepY);
    const Vec originX = Isa::broadcast(params.originX);
    const Vec originY = Isa::broadcast(params.originY);
    const Constants<Isa> k(params);
    const long long cap = iterationCap(params);
    long long iterations = 0;
    out.count = 0;
    for (int first = 0; first < run.count; first += S * W) {
        Orbits<Isa> o[S];
        unsigned valid[S];
#pragma GCC unroll 8
        for (int s = 0; s < S; ++s) {
            const int base = first + s * W;
            const int left = run.count - base;
            valid[s] = left <= 0 ? 0u : left >= W ? (1u << W) - 1 : (1u << left) - 1;
            // The same mapping as evaluatePoint: product first, then sum.
            o[s].x = left > 0 ? loadSome<Isa>(run.columns + base, left) * stepX + originX : k.zero;
            o[s].y = left > 0 ? loadSome<Isa>(run.rows + base, left) * stepY + originY : k.zero;
            o[s].cx = o[s].cy = k.zero;
            o[s].dx = o[s].dy = o[s].ox = o[s].oy = k.zero;
            o[s].overflow = Isa::noLanes();
            o[s].count = Isa::noCounts();
            startLanes<Isa, withDerivative>(o[s], valid[s], params, k);
            o[s].running = Isa::fromBits(valid[s]);
        }
        for (int pass = 0; pass < passes; ++pass) {
            typename Isa::Cmp running = Isa::noLanes();
#pragma GCC unroll 8
            for (int s = 0; s < S; ++s) {
                o[s].running = Isa::without(o[s].running,
                                            Isa::bits(step<Isa, true, withDerivative>(o[s], k)));
                running = Isa::either(running, o[s].running);
            }
            if (Isa::bits(running) == 0)
                break;
        }
#pragma GCC unroll 8
        for (int s = 0; s < S; ++s) {
            const int base = first + s * W;
            const unsigned left = Isa::bits(o[s].running);
            double r2s[W], dxs[W], dys[W];
            long long counts[W];
            Isa::store(r2s, o[s].x * o[s].x + o[s].y * o[s].y);
            Isa::storeCounts(counts, o[s].count);
            if (withDerivative) {
                Isa::store(dxs, o[s].dx);
                Isa::store(dys, o[s].dy);
            }
            const unsigned overflowed = withDerivative ? Isa::bits(o[s].overflow) : 0u;
            const unsigned escaped = valid[s] & ~left;
            if (indexOfCount != nullptr)
                Isa::colourByCount(indexes + run.first + base, escaped, o[s].count, indexOfCount);
            for (unsigned rest = escaped; rest != 0; rest &= rest - 1) {
                const int lane = __builtin_ctz(rest);
                const int n = static_cast<int>(counts[lane]);
                iterations += n;
                if (indexOfCount != nullptr)
                    continue;
                const OrbitDerivative derivative{withDerivative ? dxs[lane] : 0.0,
                                                 withDerivative ? dys[lane] : 0.0,
                                                 ((overflowed >> lane) & 1u) != 0};
                indexes[run.first + base + lane] =
                    colourOf(params, indexOfCount, cap, n, r2s[lane], derivative);
            }
            for (unsigned rest = left; rest != 0; rest &= rest - 1) {
                const int lane = __builtin_ctz(rest);
                if (passes == cap + 1) {
                    // It has run past the cap already: inside.
                    indexes[run.first + base + lane] = insideIndex;
                    iterations += passes;
                    continue;
                }
                out.re[out.count] = run.columns[base + lane] * params.stepX + params.originX;
                out.im[out.count] = run.rows[base + lane] * params.stepY + params.originY;
                out.position[out.count++] = run.first + base + lane;
            }
        }
    }
    return iterations;
}

// Evaluates the feed's points on V vectors of Isa::width lanes, iterated side
// by side so that the latency of one pass is hidden behind the others. Each
// run of points claimed from the feed is screened first, S vectors at a
// time; the points left then go to the lanes. A lane whose point escapes or passes the cap is
// coloured and takes the next point; the vectors run until every lane has
// drained. The orbits stay in registers while the lanes run.
//
// A lane's n is the number of passes since it took its point; no count is
// kept in the pass itself. The cap is checked only when the earliest lane
// reaches its deadline, start + cap + 1 passes, or a little later. A lane
// whose escape shows in the pass that reaches its deadline, or later, has
// n > cap and counts as inside, as the scalar loop's limit test before its
// escape test decides. Pass numbers are whole doubles, exact far beyond any
// count here.
//
// indexOfCount, when given, holds the index of an escape after n iterations
// for the modes where it depends on n alone, and insideIndex at cap + 1.
template <class Isa, int V, int S, bool withDerivative>
long long runLanes(const EvalParams& params, PointFeed& feed, int* indexes,
                   const int* indexOfCount) {
    using Vec = typename Isa::Vec;
    constexpr int W = Isa::width;
    constexpr unsigned everyLane = (1u << W) - 1;
    // Passes of the screening: most escapes in shallow views come earlier.
    constexpr int screenPasses = 8;

    const Constants<Isa> k(params);
    const long long cap = iterationCap(params);
    const int passesToScreen =
        cap + 1 < screenPasses ? (cap + 1 < 1 ? 1 : static_cast<int>(cap + 1)) : screenPasses;
    // The table ends at cap + 1; a cap below 1 leaves escapes past it.
    if (cap < 1)
        indexOfCount = nullptr;
    const Vec lastPass = Isa::broadcast(static_cast<double>(cap + 1));
    // A lane past its deadline may run on: an escape after cap + 1 passes
    // still counts as inside. Letting the earliest wait a little saves
    // leaving the loop for each lane that stays inside.
    const long long deadlineSlack = cap / 16 < 32 ? cap / 16 : 32;
    // The reference stops a point that stays inside after cap + 1
    // iterations, and after its first one whatever the cap.
    const long long insideCount = cap < 1 ? 1 : cap + 1;
    // The start of a lane without a point: its deadline never comes.
    const Vec idle = Isa::broadcast(4611686018427387904.0); // 2^62

    // Idle lanes sit at z = c = 0, which never escapes.
    Orbits<Isa> o[V];
    unsigned busy[V]; // lanes holding a point
    unsigned freed[V];
    int position[V * W];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        o[v].x = o[v].y = o[v].d = o[v].cx = o[v].cy = k.zero;
        o[v].dx = o[v].dy = o[v].ox = o[v].oy = k.zero;
        o[v].start = idle;
        o[v].overflow = o[v].running = Isa::noLanes();
        busy[v] = 0;
        freed[v] = everyLane;
    }
    for (int lane = 0; lane < V * W; ++lane)
        position[lane] = 0;

    Survivors survivors{};
    int used = 0; // survivors already handed to lanes
    bool feedOpen = true;
    int busyLanes = 0;
    long long pass = 0;
    long long iterations = 0;

    for (;;) {
        // Give the freed lanes the next points; lanes left without one go idle.
        const Vec now = Isa::broadcast(static_cast<double>(pass));
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const unsigned free = freed[v];
            if (free == 0)
                continue;
            unsigned wanting = free;
            unsigned filled = 0;
            while (wanting != 0) {
                while (feedOpen && used == survivors.count) {
                    PointRun run;
                    feedOpen = nextPoints(feed, run);
                    if (feedOpen) {
                        iterations += screenRun<Isa, S, withDerivative>(
                            params, indexOfCount, run, passesToScreen, indexes, survivors);
                        used = 0;
                    }
                }
                if (used == survivors.count)
                    break;
                const int available = survivors.count - used;
                const int wanted = __builtin_popcount(wanting);
                const unsigned taken = lowestLanes(wanting, wanted < available ? wanted : available);
                o[v].x = Isa::expand(o[v].x, taken, survivors.re + used);
                o[v].y = Isa::expand(o[v].y, taken, survivors.im + used);
                for (unsigned rest = taken; rest != 0; rest &= rest - 1)
                    position[v * W + __builtin_ctz(rest)] = survivors.position[used++];
                wanting &= ~taken;
                filled |= taken;
            }
            o[v].x = Isa::select(o[v].x, wanting, k.zero);
            o[v].y = Isa::select(o[v].y, wanting, k.zero);
            o[v].start = Isa::select(Isa::select(o[v].start, filled, now), wanting, idle);
            startLanes<Isa, withDerivative>(o[v], free, params, k);
            if (params.juliaMode) {
                o[v].cx = Isa::select(o[v].cx, wanting, k.zero);
                o[v].cy = Isa::select(o[v].cy, wanting, k.zero);
            }
            busy[v] = (busy[v] & ~free) | filled;
            o[v].running = Isa::fromBits(busy[v]);
            busyLanes += __builtin_popcount(filled);
        }
        if (busyLanes == 0)
            break;
        Vec earliest = o[0].start;
#pragma GCC unroll 8
        for (int v = 1; v < V; ++v)
            earliest = Isa::min(earliest, o[v].start);
        const long long deadline =
            static_cast<long long>(Isa::lowest(earliest)) + cap + 1 + deadlineSlack;

        // Passes until a lane escapes or the deadline comes, with one
        // combined escape test per pass.
        for (;;) {
            typename Isa::Cmp escaped = Isa::noLanes();
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                escaped = Isa::either(escaped, step<Isa, false, withDerivative>(o[v], k));
            ++pass;
            if (Isa::bits(escaped) != 0 || pass >= deadline)
                break;
        }

        // Colour the lanes that escaped, and at the deadline those that have
        // run past the cap; others past it wait for the next deadline.
        const Vec end = Isa::broadcast(static_cast<double>(pass));
        const bool late = pass >= deadline;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const Vec r2 = o[v].x * o[v].x + o[v].y * o[v].y;
            unsigned done = Isa::bits(Isa::notBelow(r2, k.bailout));
            if (late)
                done |= Isa::bits(Isa::notBelow(end, o[v].start + lastPass));
            done &= busy[v];
            freed[v] = done;
            if (done == 0)
                continue;
            double r2s[W], counts[W], dxs[W], dys[W];
            Isa::store(r2s, r2);
            Isa::store(counts, end - o[v].start);
            if (withDerivative) {
                Isa::store(dxs, o[v].dx);
                Isa::store(dys, o[v].dy);
            }
            const unsigned overflowed = withDerivative ? Isa::bits(o[v].overflow) : 0u;
            for (unsigned rest = done; rest != 0; rest &= rest - 1) {
                const int lane = __builtin_ctz(rest);
                const int n = static_cast<int>(counts[lane]);
                const OrbitDerivative derivative{withDerivative ? dxs[lane] : 0.0,
                                                 withDerivative ? dys[lane] : 0.0,
                                                 ((overflowed >> lane) & 1u) != 0};
                indexes[position[v * W + lane]] =
                    colourOf(params, indexOfCount, cap, n, r2s[lane], derivative);
                iterations += n <= cap ? n : insideCount;
            }
            busyLanes -= __builtin_popcount(done);
        }
    }
    return iterations;
}

} // namespace
