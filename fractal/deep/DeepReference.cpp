// What every texel of a deep view is measured against: the reference orbits and their approximation tables.
#include "fractal/deep/DeepReference.h"

#include "fractal/platform/Seconds.h"

#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace {

// The largest offset of a texel from the centre. The sum of squares of
// half-integers is exact and sqrt rounds correctly everywhere, where the C
// runtimes' hypot differ in the last bit (glibc's from this for 0.6% of
// sizes, and Windows's is the system's own).
FloatExp largestOffset(FloatExp step, GridSize grid) {
    const double halfColumns = grid.columns * 0.5, halfRows = grid.rows * 0.5;
    const double half = std::sqrt(halfColumns * halfColumns + halfRows * halfRows);
    return step * half;
}

// Where plain steps must stop for a run or for the end of the orbit. The
// last entry and the entries near the bailout win over a run's mark: there
// the walk must look first.
void setMarks(DeepReference::Orbit& o, int level) {
    const std::size_t length = static_cast<std::size_t>(o.orbit.length());
    o.marks.assign(length, -1.0);
    o.marked = false;
    if (o.table.levels() > 0) {
        level = std::min(level, o.table.topLevel());
        for (long long m = o.table.start(); m < o.orbit.last(); m += 1LL << level)
            if (const BlaRun* s = o.table.at(level, m)) {
                o.marks[static_cast<std::size_t>(m)] = s->radius2();
                o.marked = o.marked || s->radius2() > 0.0;
            }
    }
    o.specials.clear();
    // Near the bailout the lanes' doubles cannot decide an escape.
    for (const std::pair<long long, double>& near : o.orbit.nearBailout)
        if (near.first < o.orbit.last())
            o.specials.push_back(near.first);
    o.specials.push_back(o.orbit.last());
    for (long long m : o.specials)
        o.marks[static_cast<std::size_t>(m)] = HUGE_VAL;
}

// The bits by which the orbit's derivative from its start, the product of
// 2 Z_k, falls below 1 at its smallest: how far below a texel the
// differences of texels can shrink while they follow the orbit.
long contractionBits(const ReferenceOrbit& orbit) {
    double log2Derivative = 0.0, lowest = 0.0;
    for (long long k = 0; k < orbit.last(); ++k) {
        const ComplexExp z = orbit.at(k);
        const FloatExp size = sqrtExp(z.norm());
        if (size.isZero())
            return 0; // exactly 0: the texels rebase there, onto the critical orbit
        log2Derivative += 1.0 + std::log2(size.mantissa) + size.exponent;
        lowest = std::min(lowest, log2Derivative);
    }
    return static_cast<long>(std::ceil(-lowest));
}

} // namespace

std::size_t deepBytesNeeded(const DeepRequest& request) {
    const std::size_t iterations = static_cast<std::size_t>(request.maxIterations) + 2;
    const std::size_t references = request.view.juliaMode ? 2 : 1;
    // Beside the orbits: the MPFR numbers of the computation and the
    // reference's own few small parts.
    const std::size_t precisionBytes =
        static_cast<std::size_t>(referencePrecision(request.view, request.grid)) / 8 + 16;
    const std::size_t fixed = 16 * precisionBytes + 64 * 1024;
    return iterations * deepBytesPerIteration * references + fixed;
}

std::size_t DeepReference::bytes() const {
    std::size_t total = 0;
    for (const Orbit* o : {&centre, &critical})
        total += o->orbit.values.capacity() * sizeof(double) +
                 o->orbit.tiny.capacity() * sizeof(o->orbit.tiny[0]) +
                 o->orbit.nearBailout.capacity() * sizeof(o->orbit.nearBailout[0]) +
                 o->table.bytes() +
                 o->marks.capacity() * sizeof(double) +
                 o->specials.capacity() * sizeof(long long);
    return total;
}

Preparation DeepReference::build(const DeepRequest& request,
                                std::shared_ptr<const DeepReference>& out,
                                const std::atomic<bool>* cancel, DeepProgress* progress,
                                std::size_t memoryLimit) {
    // MPFR keeps caches per thread; a build on a thread of its own would
    // leave them behind when the thread ends.
    struct ThreadCaches {
        ~ThreadCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
    } freedOnReturn;
    const PreciseView& v = request.view;
    const PreciseScale scale = preciseScale(v, request.grid);
    if (!(scale.log10Width >= deepestLog10Width))
        return Preparation::tooDeep;
    if (deepBytesNeeded(request) > memoryLimit)
        return Preparation::tooLarge;
    std::shared_ptr<DeepReference> r(new DeepReference());
    r->julia = v.juliaMode;
    r->limit = request.maxIterations;
    r->escapeRadius2 = v.bailout;
    r->grid = request.grid;
    r->texel = scale.step;
    const long bits = referencePrecision(v, request.grid);
    const FloatExp cMax = largestOffset(r->texel, request.grid);
    OrbitProgress* orbitProgress = progress ? &progress->orbit : nullptr;
    const auto stage = [&](int s) {
        if (progress)
            progress->stage.store(s, std::memory_order_relaxed);
    };
    try {
        const auto orbitStart = std::chrono::steady_clock::now();
        const OrbitSeed centreSeed = r->julia ? OrbitSeed{v.centerX, v.centerY, v.juliaX, v.juliaY}
                                              : OrbitSeed{"0", "0", v.centerX, v.centerY};
        stage(0);
        if (!computeReferenceOrbit(centreSeed, bits, r->limit, v.bailout, r->centre.orbit, cancel,
                                   orbitProgress))
            return cancel && cancel->load() ? Preparation::cancelled : Preparation::badNumber;
        // A Julia texel's difference has no c to keep it at the texel's
        // scale: where the centre's orbit contracts (passing near 0), the
        // differences shrink below the texel, and the reference must hold
        // them. Past a rebase they square once more on the critical orbit.
        long criticalBits = bits;
        if (r->julia) {
            const long extra = contractionBits(r->centre.orbit);
            const long texelBits = bits - 64;
            criticalBits = 2 * (texelBits + extra) + 64;
            if (extra > 0 && !computeReferenceOrbit(centreSeed, bits + extra, r->limit, v.bailout,
                                                    r->centre.orbit, cancel, orbitProgress))
                return cancel && cancel->load() ? Preparation::cancelled : Preparation::badNumber;
        }
        r->centre.firstIndex = r->julia ? 0 : 1;
        if (r->julia) {
            stage(1);
            if (!computeReferenceOrbit(OrbitSeed{"0", "0", v.juliaX, v.juliaY}, criticalBits,
                                       r->limit, v.bailout, r->critical.orbit, cancel,
                                       orbitProgress))
                return cancel && cancel->load() ? Preparation::cancelled : Preparation::badNumber;
        }
        r->orbitTime = secondsSince(orbitStart);

        const auto tableStart = std::chrono::steady_clock::now();
        stage(2);
        const bool mandelbrot = !r->julia;
        if (!r->centre.table.build(r->centre.orbit, mandelbrot, cMax, v.bailout,
                                   r->centre.firstIndex, cancel))
            return Preparation::cancelled;
        // Step 0 of an orbit from 0 squares the texel's value: not linear.
        if (r->julia &&
            !r->critical.table.build(r->critical.orbit, false, cMax, v.bailout, 1, cancel))
            return Preparation::cancelled;
        r->centre.arrays = r->centre.table.arrays();
        r->critical.arrays = r->critical.table.arrays();
        setMarks(r->centre, markLevel);
        if (r->julia)
            setMarks(r->critical, markLevel);
        r->tableTime = secondsSince(tableStart);
    } catch (const std::bad_alloc&) {
        return Preparation::tooLarge;
    }
    out = std::move(r);
    return Preparation::ready;
}
