// What every texel of a deep view is measured against: the reference orbits and their approximation tables.
#pragma once

#include "fractal/deep/BlaTable.h"
#include "fractal/engine/Engine.h"
#include "fractal/precise/PreciseView.h"
#include "fractal/deep/ReferenceOrbit.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

// A deep render: the view on its grid, with the iteration limit it is drawn
// with (iterationLimitFor unless the caller chose another).
struct DeepRequest {
    PreciseView view;
    GridSize grid{1024, 1024};
    long long maxIterations = 256;
    double rowScale = 1.0; // a texel's height over its width
    int tableThreads = 1;  // threads that build the approximation tables

    // Whether `other` needs the very reference this one does: its orbits
    // and its tables at the same scale, the colouring aside.
    bool sameReferenceAs(const DeepRequest& other) const;
};

// What the deep engine asks of a reference for `picture`, with `tableThreads`
// threads to build its tables.
DeepRequest deepRequestOf(const Picture& picture, int tableThreads = 1);

// Whether two views have the same reference orbits: the same set, centre,
// Julia constant and escape radius, whatever their widths and colours.
bool sameOrbits(const PreciseView& a, const PreciseView& b);

// How far a build has come, read by other threads while it runs.
struct DeepProgress {
    OrbitProgress orbit;
    std::atomic<int> stage{0}; // 0 reference orbit, 1 critical orbit, 2 table
};

// Reference orbits (two doubles and a mark) and tables (runs of 16, 32,
// ... steps: one entry per 8 iterations) take this many bytes per iteration of the limit
// (twice as many for a Julia set, which has two references).
constexpr std::size_t deepBytesPerIteration =
    3 * sizeof(double) + (sizeof(BlaRun) + sizeof(double)) / 8;

// The memory a request needs at most, by its limit: not by the image.
std::size_t deepBytesNeeded(const DeepRequest& request);

// Usage:
//
//     std::shared_ptr<const DeepReference> reference;
//     if (DeepReference::build(request, reference) == Preparation::ready)
//         evaluator.use(reference);   // a DeepEvaluator
//
// The Mandelbrot set has one reference, the orbit of the view's centre from
// 0. A texel follows it as a small difference and, whenever its own value
// comes nearer to 0 than that difference is (or the reference ends),
// continues from the reference's start with its own value as the
// difference (rebasing). A Julia set's centre orbit starts at the centre,
// not at 0, so a texel cannot go back to its start; it moves on to the
// second reference, the orbit of 0 under the same map (the critical orbit),
// and rebases within that one from then on. Both rules keep every
// difference no larger than the value it belongs to, which is what keeps
// the doubles exact.
class DeepReference {
public:
    // One reference orbit with its table.
    struct Orbit {
        ReferenceOrbit orbit;
        BlaTable table;
        long long firstIndex = 0; // where a texel starts on it
        // For each index, the |z|^2 below which a run of at least
        // 2^markLevel steps starts there (-1: none), and infinity at the
        // last entry and at entries near the bailout: where the lanes' plain
        // steps must stop and look.
        std::vector<double> marks;
        // The entries whose mark is infinity, ascending, and whether any
        // mark lets a run start.
        std::vector<long long> specials;
        bool marked = false;
        BlaArrays arrays; // the table's, for the lanes
    };

    // Where the lanes look for a run of the table: only at runs of 128
    // steps and more, all lanes together on their clock. A shorter run
    // costs about as much as the steps it saves (measured with
    // bench/DeepBench.cpp: levels 4 to 8 over four locations, 7 the best
    // balance; with the lanes on the clock 5, 6 and 7 within the noise, and
    // 7 keeps a lane out of step waiting least).
    static constexpr int markLevel = 7;

    // The request's numbers are exact decimal text that passed
    // isDecimalNumber. Any thread may build; MPFR's caches for the thread
    // are freed before it returns. Fails with tooLarge, before computing anything, when
    // deepBytesNeeded is beyond memoryLimit; with tooDeep for a view
    // narrower than 10^deepestLog10Width; with cancelled when `cancel`
    // becomes true on the way.
    static Preparation build(const DeepRequest& request, std::shared_ptr<const DeepReference>& out,
                             const std::atomic<bool>* cancel = nullptr,
                             DeepProgress* progress = nullptr,
                             std::size_t memoryLimit = defaultMemoryLimit);

    static constexpr std::size_t defaultMemoryLimit = std::size_t{8} << 30;

    // Whether this reference's orbits serve `request` as well as its own
    // would: the same centre (and Julia constant) and bailout, at least as
    // many iterations and at least the bits it needs. A wider view about the
    // same centre, as the keyframes of a zoom video are, qualifies.
    bool canShareOrbitsWith(const DeepRequest& request) const;
    // The reference for `request` with `orbits`' orbits, cut to its limit,
    // and tables of its own (a wider view needs tables valid farther out):
    // what build() gives at `orbits`' precision, without the MPFR
    // computation. Fails with badNumber when the orbits cannot be shared.
    static Preparation buildSharing(const DeepRequest& request, const DeepReference& orbits,
                                    std::shared_ptr<const DeepReference>& out,
                                    const std::atomic<bool>* cancel = nullptr,
                                    DeepProgress* progress = nullptr,
                                    std::size_t memoryLimit = defaultMemoryLimit);

    const Orbit& first() const { return centre; }
    // Where rebasing leads: the Mandelbrot set's one reference, or a Julia
    // set's critical orbit.
    const Orbit& rebased() const { return orbitsOf.juliaMode ? critical : centre; }

    bool juliaSet() const { return orbitsOf.juliaMode; }
    // What each step adds to a texel's full value, in doubles: the centre
    // (to which the texel's offset is added) for the Mandelbrot set, the
    // constant for a Julia set. Enough for the few steps past the bailout
    // that the colourings take, where |z| is far from any rounding's reach.
    double addedRe() const { return added[0]; }
    double addedIm() const { return added[1]; }
    long long maxIterations() const { return limit; }
    int bailout() const { return orbitsOf.bailout; }
    // A texel's width in the plane, and the grid position of the centre.
    FloatExp step() const { return texel; }
    double centreColumn() const { return grid.columns * 0.5; }
    double centreRow() const { return grid.rows * 0.5; }
    // A row's offset from the centre in texel widths, scaled before the
    // step multiplies it: at a scale of 3/4 row 4k lands on the very offset
    // of row 3k of square texels on a grid of three quarters the rows, and
    // a scale of 1 changes no bit.
    double rowOffset(double row) const { return rowScale * (row - centreRow()); }

    double orbitSeconds() const { return orbitTime; }
    double tableSeconds() const { return tableTime; }
    std::size_t bytes() const;

private:
    DeepReference() = default;
    // The request's scale and identity, before any orbit.
    static Preparation start(const DeepRequest& request, std::size_t memoryLimit,
                             std::shared_ptr<DeepReference>& out);
    // The tables and marks for the orbits held, at this reference's scale.
    bool buildTables(const std::atomic<bool>* cancel);

    Orbit centre, critical;
    long long limit = 0;
    FloatExp texel;
    double rowScale = 1.0;
    GridSize grid{1, 1};
    int tableThreads = 1;
    double orbitTime = 0.0, tableTime = 0.0;
    // What the orbits are of: the set, its centre or constant and its
    // escape radius (sameOrbits, for sharing them), and at what precision.
    PreciseView orbitsOf;
    long bits = 0;
    double added[2] = {0.0, 0.0};
};
