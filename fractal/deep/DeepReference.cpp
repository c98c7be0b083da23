// What every texel of a deep view is measured against: the reference orbits and their approximation tables.
#include "fractal/deep/DeepReference.h"

#include "fractal/platform/Seconds.h"
#include "fractal/numbers/MpfrNumber.h"

#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <new>

namespace {

// The largest offset of a texel from the centre, the rows scaled to the
// texels' height. The sum of squares (of half-integers, exact, for square
// texels) and sqrt round correctly everywhere, where the C runtimes' hypot
// differ in the last bit (glibc's from this for 0.6% of sizes, and
// Windows's is the system's own).
FloatExp largestOffset(FloatExp step, GridSize grid, double rowScale) {
    const double halfColumns = grid.columns * 0.5, halfRows = grid.rows * 0.5 * rowScale;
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

// The orbit's precision: referencePrecision's, whose texel is the width's,
// and the whole bits by which rows lie closer than that. Less than a bit is
// within referencePrecision's own two bits of margin, so that a 4:3 window's
// reference is the one a square-texel grid of its width gets.
long precisionFor(const DeepRequest& request) {
    const double scale = request.rowScale;
    const long finerRows = scale < 1.0 ? static_cast<long>(std::floor(-std::log2(scale))) : 0;
    return referencePrecision(request.view, request.grid) + finerRows;
}

} // namespace

std::size_t deepBytesNeeded(const DeepRequest& request) {
    const std::size_t iterations = static_cast<std::size_t>(request.maxIterations) + 2;
    const std::size_t references = request.view.juliaMode ? 2 : 1;
    // Beside the orbits: the MPFR numbers of the computation and the
    // reference's own few small parts.
    const std::size_t precisionBytes = static_cast<std::size_t>(precisionFor(request)) / 8 + 16;
    const std::size_t fixed = 16 * precisionBytes + 64 * 1024;
    return iterations * deepBytesPerIteration * references + fixed;
}

std::size_t DeepReference::bytes() const {
    std::size_t total = 0;
    for (const Orbit* o : {&centre, &critical})
        total += o->orbit.values.capacity() * sizeof(double) +
                 o->orbit.tiny.capacity() * sizeof(o->orbit.tiny[0]) +
                 o->orbit.nearBailout.capacity() * sizeof(o->orbit.nearBailout[0]) +
                 o->table.bytes() + o->marks.capacity() * sizeof(double) +
                 o->specials.capacity() * sizeof(long long);
    return total;
}

namespace {

// An orbit cut to the entries a shorter limit computes: the same values,
// since each entry depends only on those before it at the same precision.
void truncated(const ReferenceOrbit& from, long long maxIterations, ReferenceOrbit& to) {
    const long long length = std::min(from.length(), maxIterations + 2);
    to.values.assign(from.values.begin(),
                     from.values.begin() + 2 * static_cast<std::ptrdiff_t>(length));
    to.tiny.clear();
    for (const auto& entry : from.tiny)
        if (entry.first < length)
            to.tiny.push_back(entry);
    to.nearBailout.clear();
    for (const auto& entry : from.nearBailout)
        if (entry.first < length)
            to.nearBailout.push_back(entry);
}

} // namespace

Preparation DeepReference::start(const DeepRequest& request, std::size_t memoryLimit,
                                 std::shared_ptr<DeepReference>& r) {
    const PreciseView& v = request.view;
    if (!(request.rowScale > 0.0 && std::isfinite(request.rowScale)))
        return Preparation::badNumber;
    const PreciseScale scale = preciseScale(v, request.grid);
    if (!(scale.log10Width >= deepestLog10Width))
        return Preparation::tooDeep;
    if (deepBytesNeeded(request) > memoryLimit)
        return Preparation::tooLarge;
    r.reset(new DeepReference());
    r->limit = request.maxIterations;
    r->grid = request.grid;
    r->texel = scale.step;
    r->rowScale = request.rowScale;
    r->tableThreads = request.tableThreads;
    r->orbitsOf = v;
    r->bits = precisionFor(request);
    const std::string& addX = v.juliaMode ? v.juliaX : v.centerX;
    const std::string& addY = v.juliaMode ? v.juliaY : v.centerY;
    r->added[0] = std::strtod(addX.c_str(), nullptr);
    r->added[1] = std::strtod(addY.c_str(), nullptr);
    return Preparation::ready;
}

Preparation DeepReference::build(const DeepRequest& request,
                                 std::shared_ptr<const DeepReference>& out,
                                 const std::atomic<bool>* cancel, DeepProgress* progress,
                                 std::size_t memoryLimit) {
    const MpfrThreadCaches freedOnReturn; // a build runs on a thread of its own
    std::shared_ptr<DeepReference> r;
    const Preparation started = start(request, memoryLimit, r);
    if (started != Preparation::ready)
        return started;
    const PreciseView& v = request.view;
    const long bits = r->bits;
    OrbitProgress* orbitProgress = progress ? &progress->orbit : nullptr;
    const auto stage = [&](int s) {
        if (progress)
            progress->stage.store(s, std::memory_order_relaxed);
    };
    try {
        const auto orbitStart = std::chrono::steady_clock::now();
        const OrbitSeed centreSeed = r->orbitsOf.juliaMode
                                         ? OrbitSeed{v.centerX, v.centerY, v.juliaX, v.juliaY}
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
        if (r->orbitsOf.juliaMode) {
            const long extra = contractionBits(r->centre.orbit);
            const long texelBits = bits - 64;
            criticalBits = 2 * (texelBits + extra) + 64;
            if (extra > 0 && !computeReferenceOrbit(centreSeed, bits + extra, r->limit, v.bailout,
                                                    r->centre.orbit, cancel, orbitProgress))
                return cancel && cancel->load() ? Preparation::cancelled : Preparation::badNumber;
        }
        if (r->orbitsOf.juliaMode) {
            stage(1);
            if (!computeReferenceOrbit(OrbitSeed{"0", "0", v.juliaX, v.juliaY}, criticalBits,
                                       r->limit, v.bailout, r->critical.orbit, cancel,
                                       orbitProgress))
                return cancel && cancel->load() ? Preparation::cancelled : Preparation::badNumber;
        }
        r->orbitTime = secondsSince(orbitStart);
        stage(2);
        if (!r->buildTables(cancel))
            return Preparation::cancelled;
    } catch (const std::bad_alloc&) {
        return Preparation::tooLarge;
    }
    out = std::move(r);
    return Preparation::ready;
}

DeepRequest deepRequestOf(const Picture& picture, int tableThreads) {
    DeepRequest request;
    request.view = picture.view;
    request.grid = picture.grid;
    request.maxIterations = picture.maxIterations();
    request.rowScale = picture.rowScale;
    request.tableThreads = tableThreads;
    return request;
}

bool sameOrbits(const PreciseView& a, const PreciseView& b) {
    return a.juliaMode == b.juliaMode && a.centerX == b.centerX && a.centerY == b.centerY &&
           (!a.juliaMode || (a.juliaX == b.juliaX && a.juliaY == b.juliaY)) &&
           a.bailout == b.bailout;
}

bool DeepRequest::sameReferenceAs(const DeepRequest& other) const {
    return sameOrbits(view, other.view) && view.viewWidth == other.view.viewWidth &&
           view.zoom == other.view.zoom && maxIterations == other.maxIterations &&
           grid.columns == other.grid.columns && grid.rows == other.grid.rows &&
           rowScale == other.rowScale;
}

bool DeepReference::canShareOrbitsWith(const DeepRequest& request) const {
    return sameOrbits(request.view, orbitsOf) && request.maxIterations <= limit &&
           precisionFor(request) <= bits;
}

Preparation DeepReference::buildSharing(const DeepRequest& request, const DeepReference& orbits,
                                        std::shared_ptr<const DeepReference>& out,
                                        const std::atomic<bool>* cancel, DeepProgress* progress,
                                        std::size_t memoryLimit) {
    const MpfrThreadCaches
        freedOnReturn; // a build runs on a thread of its own // the view's scale takes MPFR too
    if (progress)      // the orbits are there: only the tables are built
        progress->stage.store(2, std::memory_order_relaxed);
    if (!orbits.canShareOrbitsWith(request))
        return Preparation::badNumber;
    std::shared_ptr<DeepReference> r;
    const Preparation started = start(request, memoryLimit, r);
    if (started != Preparation::ready)
        return started;
    r->bits = orbits.bits;
    try {
        truncated(orbits.centre.orbit, r->limit, r->centre.orbit);
        if (r->orbitsOf.juliaMode)
            truncated(orbits.critical.orbit, r->limit, r->critical.orbit);
        if (!r->buildTables(cancel))
            return Preparation::cancelled;
    } catch (const std::bad_alloc&) {
        return Preparation::tooLarge;
    }
    out = std::move(r);
    return Preparation::ready;
}

bool DeepReference::buildTables(const std::atomic<bool>* cancel) {
    const auto tableStart = std::chrono::steady_clock::now();
    const FloatExp cMax = largestOffset(texel, grid, rowScale);
    centre.firstIndex = orbitsOf.juliaMode ? 0 : 1;
    if (!centre.table.build(centre.orbit, !orbitsOf.juliaMode, cMax, orbitsOf.bailout,
                            centre.firstIndex, cancel, tableThreads))
        return false;
    // Step 0 of an orbit from 0 squares the texel's value: not linear.
    if (orbitsOf.juliaMode && !critical.table.build(critical.orbit, false, cMax, orbitsOf.bailout,
                                                    1, cancel, tableThreads))
        return false;
    centre.arrays = centre.table.arrays();
    critical.arrays = critical.table.arrays();
    setMarks(centre, markLevel);
    if (orbitsOf.juliaMode)
        setMarks(critical, markLevel);
    tableTime = secondsSince(tableStart);
    return true;
}
