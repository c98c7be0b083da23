// The escape-time loops of the vector kernels, written once for every vector width.
#pragma once

// Included only by the kernel files, each compiled for its own instruction
// set. Everything here has internal linkage and uses no library template, so
// that no function compiled for one instruction set can stand in for
// another's at link time.
//
// An Isa type supplies, for its vectors of `width` doubles:
//   Vec (a vector type of fractal/vectors, with +, - and *), Cmp (a per-lane
//   condition), broadcast(d), load(p), store(p, v),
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
// Arithmetic is written with Vec's operators, one intrinsic each. The build
// never fuses a multiply and an add, so every lane rounds exactly as the
// scalar code does.

#include "fractal/platform/Compiler.h"
#include "fractal/kernels/EscapeKernels.h"

#include <cstddef>
#include <cstring>

namespace {

// Array lengths from the int counts of lanes and vectors.
constexpr std::size_t arrayLength(int count) { return static_cast<std::size_t>(count); }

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
template <class Isa> struct Constants {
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
template <class Isa> struct Orbits {
    typename Isa::Vec x, y, d, cx, cy, dx, dy, ox, oy, start;
    typename Isa::Cmp overflow, running;
    typename Isa::Count count;
};

// `count` values from src into a vector, zeros after them.
template <class Isa> inline typename Isa::Vec loadSome(const double* src, int count) {
    if (count >= Isa::width)
        return Isa::load(src);
    double part[Isa::width] = {};
    for (int i = 0; i < count; ++i)
        part[i] = src[i];
    return Isa::load(part);
}

// Starts the lanes in `lanes` at the points re and im already in x and y.
template <class Isa, bool withDerivative>
FRACTAL_ALWAYS_INLINE void startLanes(Orbits<Isa>& o, unsigned lanes, const EvalParams& params,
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
FRACTAL_ALWAYS_INLINE typename Isa::Cmp step(Orbits<Isa>& o, const Constants<Isa>& k) {
    using Vec = typename Isa::Vec;
    if (withDerivative) {
        const Vec re = o.dx * o.ox - o.dy * o.oy;
        const Vec im = o.dy * o.ox + o.dx * o.oy;
        const Vec dxNew = k.two * re + k.one;
        const Vec dyNew = k.two * im;
        o.dx = freeze ? Isa::merge(o.dx, o.running, dxNew) : dxNew;
        o.dy = freeze ? Isa::merge(o.dy, o.running, dyNew) : dyNew;
        o.overflow = Isa::either(o.overflow,
                                 Isa::either(Isa::absAboveIn(o.running, o.dx, k.derivativeLimit),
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
    double re[kernelChunkLength + padding];
    double im[kernelChunkLength + padding];
    int position[kernelChunkLength];
    int count;
};

// What the screening of one chunk needs besides the orbits.
template <class Isa> struct ScreenSetup {
    using Vec = typename Isa::Vec;
    const EvalParams& params;
    const int* indexOfCount;
    Constants<Isa> k;
    Vec stepX, stepY, originX, originY;
    long long cap;
    int passes;

    ScreenSetup(const EvalParams& p, const int* byCount, int passCount)
        : params(p), indexOfCount(byCount), k(p), stepX(Isa::broadcast(p.stepX)),
          stepY(Isa::broadcast(p.stepY)), originX(Isa::broadcast(p.originX)),
          originY(Isa::broadcast(p.originY)), cap(iterationCap(p)), passes(passCount) {}
};

// S vectors of a chunk being screened together, and the lanes of each that
// hold one of the chunk's points.
template <class Isa, int S> struct ScreenGroup {
    Orbits<Isa> o[arrayLength(S)];
    unsigned valid[arrayLength(S)];
};

// Starts the group at the chunk's points first .. first + S * W - 1; lanes
// past the chunk's end stay empty.
template <class Isa, int S, bool withDerivative>
FRACTAL_ALWAYS_INLINE void loadGroup(ScreenGroup<Isa, S>& g, const ScreenSetup<Isa>& setup,
                                     const TexelChunk& chunk, int first) {
    constexpr int W = Isa::width;
    const Constants<Isa>& k = setup.k;
    FRACTAL_UNROLL_8
    for (int s = 0; s < S; ++s) {
        Orbits<Isa>& o = g.o[s];
        const int base = first + s * W;
        const int left = chunk.count - base;
        g.valid[s] = left <= 0 ? 0u : left >= W ? (1u << W) - 1 : (1u << left) - 1;
        // The same mapping as evaluatePoint: product first, then sum.
        o.x = left > 0 ? loadSome<Isa>(chunk.columns + base, left) * setup.stepX + setup.originX
                       : k.zero;
        o.y = left > 0 ? loadSome<Isa>(chunk.rows + base, left) * setup.stepY + setup.originY
                       : k.zero;
        o.cx = o.cy = k.zero;
        o.dx = o.dy = o.ox = o.oy = k.zero;
        o.overflow = Isa::noLanes();
        o.count = Isa::noCounts();
        startLanes<Isa, withDerivative>(o, g.valid[s], setup.params, k);
        o.running = Isa::fromBits(g.valid[s]);
    }
}

// Up to setup.passes passes over the group, freezing each lane as it
// escapes; ends early once every lane has.
template <class Isa, int S, bool withDerivative>
FRACTAL_ALWAYS_INLINE void screenPasses(ScreenGroup<Isa, S>& g, const ScreenSetup<Isa>& setup) {
    for (int pass = 0; pass < setup.passes; ++pass) {
        typename Isa::Cmp running = Isa::noLanes();
        FRACTAL_UNROLL_8
        for (int s = 0; s < S; ++s) {
            Orbits<Isa>& o = g.o[s];
            o.running =
                Isa::without(o.running, Isa::bits(step<Isa, true, withDerivative>(o, setup.k)));
            running = Isa::either(running, o.running);
        }
        if (Isa::bits(running) == 0)
            break;
    }
}

// Colours the group's lanes that escaped; of the others, those already past
// the cap are inside and the rest go to `out`. Returns the iterations of
// the points it coloured.
template <class Isa, int S, bool withDerivative>
FRACTAL_ALWAYS_INLINE long long
colourEscapedKeepSurvivors(const ScreenGroup<Isa, S>& g, const ScreenSetup<Isa>& setup,
                           const TexelChunk& chunk, int first, int* indexes, Survivors& out) {
    constexpr int W = Isa::width;
    const EvalParams& params = setup.params;
    const int* indexOfCount = setup.indexOfCount;
    long long iterations = 0;
    FRACTAL_UNROLL_8
    for (int s = 0; s < S; ++s) {
        const Orbits<Isa>& o = g.o[s];
        const int base = first + s * W;
        const unsigned left = Isa::bits(o.running);
        double r2s[arrayLength(W)], dxs[arrayLength(W)], dys[arrayLength(W)];
        long long counts[arrayLength(W)];
        // After the passes the lanes' escapes are tested again from z;
        // otherwise the compiler would keep each vector's escape test and
        // radius from the last pass instead, live through every pass, which
        // on the 16-register instruction sets pushes the orbits to memory.
        const typename Isa::Vec x = opaqueToOptimiser(o.x), y = opaqueToOptimiser(o.y);
        Isa::store(r2s, x * x + y * y);
        Isa::storeCounts(counts, o.count);
        if (withDerivative) {
            Isa::store(dxs, o.dx);
            Isa::store(dys, o.dy);
        }
        const unsigned overflowed = withDerivative ? Isa::bits(o.overflow) : 0u;
        const unsigned escaped = g.valid[s] & ~left;
        if (indexOfCount != nullptr)
            Isa::colourByCount(indexes + chunk.first + base, escaped, o.count, indexOfCount);
        for (unsigned rest = escaped; rest != 0; rest &= rest - 1) {
            const int lane = lowestSetBit(rest);
            const int n = static_cast<int>(counts[lane]);
            iterations += n;
            if (indexOfCount != nullptr)
                continue;
            const OrbitDerivative derivative{withDerivative ? dxs[lane] : 0.0,
                                             withDerivative ? dys[lane] : 0.0,
                                             ((overflowed >> lane) & 1u) != 0};
            indexes[chunk.first + base + lane] =
                colourOf(params, indexOfCount, setup.cap, n, r2s[lane], derivative);
        }
        for (unsigned rest = left; rest != 0; rest &= rest - 1) {
            const int lane = lowestSetBit(rest);
            if (setup.passes == setup.cap + 1) {
                // It has run past the cap already: inside.
                indexes[chunk.first + base + lane] = insideIndex;
                iterations += setup.passes;
                continue;
            }
            out.re[out.count] = chunk.columns[base + lane] * params.stepX + params.originX;
            out.im[out.count] = chunk.rows[base + lane] * params.stepY + params.originY;
            out.position[out.count++] = chunk.first + base + lane;
        }
    }
    return iterations;
}

// Most texels of a shallow view escape within a few iterations, where the
// per-point work of the refilling lanes would cost more than the iterations.
// The screening runs a whole chunk of points S vectors at a time for up to
// `passes` passes, without refilling, freezing the lanes that escape; it
// colours those and leaves the others in `out`, to be iterated again from
// the start by the lanes. Returns the iterations of the points it coloured.
template <class Isa, int S, bool withDerivative>
FRACTAL_NOINLINE long long screenChunk(const EvalParams& params, const int* indexOfCount,
                                       const TexelChunk& chunk, int passes, int* indexes,
                                       Survivors& out) {
    static_assert(Isa::width <= Survivors::padding, "survivors are read a vector at a time");
    const ScreenSetup<Isa> setup(params, indexOfCount, passes);
    long long iterations = 0;
    out.count = 0;
    for (int first = 0; first < chunk.count; first += S * Isa::width) {
        ScreenGroup<Isa, S> group;
        loadGroup<Isa, S, withDerivative>(group, setup, chunk, first);
        screenPasses<Isa, S, withDerivative>(group, setup);
        iterations += colourEscapedKeepSurvivors<Isa, S, withDerivative>(group, setup, chunk, first,
                                                                         indexes, out);
    }
    return iterations;
}

// What the phases of runLanes read and never change: the feed's rules.
template <class Isa> struct LaneSetup {
    using Vec = typename Isa::Vec;
    // Passes of the screening: most escapes in shallow views come earlier.
    static constexpr int screeningPasses = 8;

    const EvalParams& params;
    const int* indexOfCount;
    Constants<Isa> k;
    long long cap;
    int passesToScreen;
    Vec lastPass;
    // A lane past its deadline may run on: an escape after cap + 1 passes
    // still counts as inside. Letting the earliest wait a little saves
    // leaving the loop for each lane that stays inside.
    long long deadlineSlack;
    // The reference stops a point that stays inside after cap + 1
    // iterations, and after its first one whatever the cap.
    long long insideCount;
    // The start of a lane without a point: its deadline never comes.
    Vec idle = Isa::broadcast(4611686018427387904.0); // 2^62

    LaneSetup(const EvalParams& p, const int* byCount)
        : params(p), k(p), cap(iterationCap(p)),
          passesToScreen(cap + 1 < screeningPasses ? (cap + 1 < 1 ? 1 : static_cast<int>(cap + 1))
                                                   : screeningPasses),
          lastPass(Isa::broadcast(static_cast<double>(cap + 1))),
          deadlineSlack(cap / 16 < 32 ? cap / 16 : 32), insideCount(cap < 1 ? 1 : cap + 1) {
        // The table ends at cap + 1; a cap below 1 leaves escapes past it.
        indexOfCount = cap < 1 ? nullptr : byCount;
    }
};

// The V vectors of lanes and where the loop stands. position[] is kept apart
// (see runLanes): it is indexed by lane number at run time.
template <class Isa, int V> struct LaneState {
    Orbits<Isa> o[arrayLength(V)];
    unsigned busy[arrayLength(V)];  // lanes holding a point
    unsigned freed[arrayLength(V)]; // lanes to be given a point
    int busyLanes;
    long long pass;
    long long iterations;
};

// The points on their way from the feed to the lanes: the survivors of the
// chunk screened last, of which `used` have been handed out.
struct SurvivorQueue {
    Survivors survivors;
    int used;
    bool feedOpen;
};

// Whether the queue holds a point, screening the next chunks of the feed
// until one survives or the feed is used up.
template <class Isa, int S, bool withDerivative>
FRACTAL_ALWAYS_INLINE bool pointsQueued(SurvivorQueue& queue, TexelFeed& feed,
                                        const LaneSetup<Isa>& setup, int* indexes,
                                        long long& iterations) {
    while (queue.feedOpen && queue.used == queue.survivors.count) {
        TexelChunk chunk;
        queue.feedOpen = nextChunk(feed, chunk);
        if (queue.feedOpen) {
            iterations +=
                screenChunk<Isa, S, withDerivative>(setup.params, setup.indexOfCount, chunk,
                                                    setup.passesToScreen, indexes, queue.survivors);
            queue.used = 0;
        }
    }
    return queue.used < queue.survivors.count;
}

// Gives the freed lanes the next points; lanes left without one go idle.
template <class Isa, int V, int S, bool withDerivative>
FRACTAL_ALWAYS_INLINE void refillLanes(LaneState<Isa, V>& st, int* position, SurvivorQueue& queue,
                                       TexelFeed& feed, const LaneSetup<Isa>& setup, int* indexes) {
    constexpr int W = Isa::width;
    const Constants<Isa>& k = setup.k;
    const typename Isa::Vec now = Isa::broadcast(static_cast<double>(st.pass));
    FRACTAL_UNROLL_8
    for (int v = 0; v < V; ++v) {
        Orbits<Isa>& o = st.o[v];
        const unsigned free = st.freed[v];
        if (free == 0)
            continue;
        unsigned wanting = free;
        unsigned filled = 0;
        while (wanting != 0 &&
               pointsQueued<Isa, S, withDerivative>(queue, feed, setup, indexes, st.iterations)) {
            const int available = queue.survivors.count - queue.used;
            const int wanted = setBitCount(wanting);
            const unsigned taken = lowestLanes(wanting, wanted < available ? wanted : available);
            o.x = Isa::expand(o.x, taken, queue.survivors.re + queue.used);
            o.y = Isa::expand(o.y, taken, queue.survivors.im + queue.used);
            for (unsigned rest = taken; rest != 0; rest &= rest - 1)
                position[v * W + lowestSetBit(rest)] = queue.survivors.position[queue.used++];
            wanting &= ~taken;
            filled |= taken;
        }
        o.x = Isa::select(o.x, wanting, k.zero);
        o.y = Isa::select(o.y, wanting, k.zero);
        o.start = Isa::select(Isa::select(o.start, filled, now), wanting, setup.idle);
        startLanes<Isa, withDerivative>(o, free, setup.params, k);
        if (setup.params.juliaMode) {
            o.cx = Isa::select(o.cx, wanting, k.zero);
            o.cy = Isa::select(o.cy, wanting, k.zero);
        }
        st.busy[v] = (st.busy[v] & ~free) | filled;
        o.running = Isa::fromBits(st.busy[v]);
        st.busyLanes += setBitCount(filled);
    }
}

// Passes until a lane escapes or the deadline of the earliest lane comes,
// with one combined escape test per pass. Returns whether the deadline came.
template <class Isa, int V, bool withDerivative>
FRACTAL_ALWAYS_INLINE bool runPasses(LaneState<Isa, V>& st, const LaneSetup<Isa>& setup) {
    typename Isa::Vec earliest = st.o[0].start;
    FRACTAL_UNROLL_8
    for (int v = 1; v < V; ++v)
        earliest = Isa::min(earliest, st.o[v].start);
    const long long deadline =
        static_cast<long long>(Isa::lowest(earliest)) + setup.cap + 1 + setup.deadlineSlack;
    for (;;) {
        typename Isa::Cmp escaped = Isa::noLanes();
        FRACTAL_UNROLL_8
        for (int v = 0; v < V; ++v)
            escaped = Isa::either(escaped, step<Isa, false, withDerivative>(st.o[v], setup.k));
        ++st.pass;
        if (Isa::bits(escaped) != 0 || st.pass >= deadline)
            return st.pass >= deadline;
    }
}

// Colours the lanes that escaped and, at a deadline (`late`), those that
// have run past the cap; others past it wait for the next deadline. Frees
// the lanes it coloured.
template <class Isa, int V, bool withDerivative>
FRACTAL_ALWAYS_INLINE void colourFinished(LaneState<Isa, V>& st, const int* position, bool late,
                                          const LaneSetup<Isa>& setup, int* indexes) {
    using Vec = typename Isa::Vec;
    constexpr int W = Isa::width;
    const Vec end = Isa::broadcast(static_cast<double>(st.pass));
    FRACTAL_UNROLL_8
    for (int v = 0; v < V; ++v) {
        const Orbits<Isa>& o = st.o[v];
        const Vec x = opaqueToOptimiser(o.x), y = opaqueToOptimiser(o.y);
        const Vec r2 = x * x + y * y;
        unsigned done = Isa::bits(Isa::notBelow(r2, setup.k.bailout));
        if (late)
            done |= Isa::bits(Isa::notBelow(end, o.start + setup.lastPass));
        done &= st.busy[v];
        st.freed[v] = done;
        if (done == 0)
            continue;
        double r2s[arrayLength(W)], counts[arrayLength(W)], dxs[arrayLength(W)],
            dys[arrayLength(W)];
        Isa::store(r2s, r2);
        Isa::store(counts, end - o.start);
        if (withDerivative) {
            Isa::store(dxs, o.dx);
            Isa::store(dys, o.dy);
        }
        const unsigned overflowed = withDerivative ? Isa::bits(o.overflow) : 0u;
        for (unsigned rest = done; rest != 0; rest &= rest - 1) {
            const int lane = lowestSetBit(rest);
            const int n = static_cast<int>(counts[lane]);
            const OrbitDerivative derivative{withDerivative ? dxs[lane] : 0.0,
                                             withDerivative ? dys[lane] : 0.0,
                                             ((overflowed >> lane) & 1u) != 0};
            indexes[position[v * W + lane]] =
                colourOf(setup.params, setup.indexOfCount, setup.cap, n, r2s[lane], derivative);
            st.iterations += n <= setup.cap ? n : setup.insideCount;
        }
        st.busyLanes -= setBitCount(done);
    }
}

// Evaluates the feed's points on V vectors of Isa::width lanes, iterated side
// by side so that the latency of one pass is hidden behind the others. Each
// chunk of points claimed from the feed is screened first, S vectors at a
// time; the points left then go to the lanes. A lane whose point escapes or passes the cap is
// coloured and takes the next point; the vectors run until every lane has
// drained. The orbits stay in registers while the lanes chunk.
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
//
// The phases share the lanes through LaneState, which after inlining the
// compiler keeps in registers. position[] and the queue live apart from it:
// one is indexed at run time and the other's survivors go to screenChunk by
// address, and either would pin the whole state to memory.
template <class Isa, int V, int S, bool withDerivative>
long long runLanes(const EvalParams& params, TexelFeed& feed, int* indexes,
                   const int* indexOfCount) {
    constexpr int W = Isa::width;
    const LaneSetup<Isa> setup(params, indexOfCount);

    // Idle lanes sit at z = c = 0, which never escapes.
    LaneState<Isa, V> st;
    FRACTAL_UNROLL_8
    for (int v = 0; v < V; ++v) {
        Orbits<Isa>& o = st.o[v];
        o.x = o.y = o.d = o.cx = o.cy = setup.k.zero;
        o.dx = o.dy = o.ox = o.oy = setup.k.zero;
        o.start = setup.idle;
        o.overflow = o.running = Isa::noLanes();
        st.busy[v] = 0;
        st.freed[v] = (1u << W) - 1;
    }
    st.busyLanes = 0;
    st.pass = 0;
    st.iterations = 0;
    int position[arrayLength(V * W)];
    for (int lane = 0; lane < V * W; ++lane)
        position[lane] = 0;
    SurvivorQueue queue{};
    queue.feedOpen = true;

    for (;;) {
        refillLanes<Isa, V, S, withDerivative>(st, position, queue, feed, setup, indexes);
        if (st.busyLanes == 0)
            break;
        const bool late = runPasses<Isa, V, withDerivative>(st, setup);
        colourFinished<Isa, V, withDerivative>(st, position, late, setup, indexes);
    }
    return st.iterations;
}

} // namespace
