// The batch evaluator against the scalar reference: every instruction set, thread count and mode.
#include "fractal/plain/BatchEvaluator.h"

#include "fractal/BlockScan.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/Views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int grid = renderGridSize;

struct NamedView {
    std::string name;
    View view;
};

// The Mandelbrot set about (centerX, centerY), or with `julia` the Julia set
// of (juliaX, juliaY), over `width`.
View viewAt(double centerX, double centerY, double width) {
    View v;
    v.centerX = centerX;
    v.centerY = centerY;
    v.viewWidth = width;
    return v;
}

View juliaAt(double centerX, double centerY, double width, double juliaX, double juliaY) {
    View v = viewAt(centerX, centerY, width);
    v.juliaMode = true;
    v.juliaX = juliaX;
    v.juliaY = juliaY;
    return v;
}

// A plane of the Mandelbrot set laid out by hand: texel (c, r) stands for
// (originX + c * stepX, originY + r * stepY).
EvalParams planeParams(double originX, double originY, double stepX, double stepY, int limit,
                       int colourMode, double distanceThreshold) {
    EvalParams p{};
    p.originX = originX;
    p.originY = originY;
    p.stepX = stepX;
    p.stepY = stepY;
    p.maxIterations = limit;
    p.bailout = 4;
    p.colourMode = colourMode;
    p.distanceThreshold = distanceThreshold;
    return p;
}

// As updateView sets them for an 800 x 600 window.
EvalParams paramsFor(const NamedView& named, int colourMode) {
    View v = named.view;
    v.colourMode = colourMode;
    return testviews::viewerParams(v);
}

// Texel positions as the scan hands them over.
struct Positions {
    std::vector<double> columns, rows;
    int count() const { return static_cast<int>(columns.size()); }
    void add(double column, double row) {
        columns.push_back(column);
        rows.push_back(row);
    }
};

// Every `stride`-th column of every `stride`-th row: the whole view, coarsely.
Positions gridPositions(int stride) {
    Positions p;
    for (int row = 0; row < grid; row += stride)
        for (int column = 0; column < grid; column += stride)
            p.add(column, row);
    return p;
}

std::vector<int> referenceIndexes(const EvalParams& params, const Positions& p) {
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    std::vector<int> indexes(p.columns.size());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = evaluatePoint(params, p.columns[i], p.rows[i], ox.data(), oy.data());
    return indexes;
}

// The positions where `got` differs from `expected`, the first few spelled out.
std::string mismatches(const Positions& p, const std::vector<int>& expected,
                       const std::vector<int>& got) {
    std::ostringstream out;
    int count = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == got[i])
            continue;
        if (++count <= 5)
            out << " (" << p.columns[i] << ", " << p.rows[i] << "): " << got[i] << " instead of "
                << expected[i] << ";";
    }
    return count == 0 ? "" : std::to_string(count) + " mismatches:" + out.str();
}

// Evaluates `p` with every instruction set on one thread and on all threads and
// compares each result, and each iteration count, with the reference.
void expectAllKernelsMatch(const EvalParams& params, const Positions& p) {
    const std::vector<int> expected = referenceIndexes(params, p);
    long long referenceIterations = -1;
    for (InstructionSet isa : supportedInstructionSets()) {
        for (int threads : {1, 0}) {
            BatchEvaluator evaluator(threads, isa);
            ASSERT_EQ(evaluator.instructionSet(), isa);
            std::vector<int> got(expected.size(), -1);
            evaluator.evaluate(params, p.columns.data(), p.rows.data(), p.count(), got.data());
            EXPECT_EQ(mismatches(p, expected, got), "")
                << instructionSetName(isa) << " on " << evaluator.threadCount() << " threads";
            if (referenceIterations < 0)
                referenceIterations = evaluator.lastIterations();
            EXPECT_EQ(evaluator.lastIterations(), referenceIterations)
                << instructionSetName(isa) << " on " << evaluator.threadCount() << " threads";
        }
    }
}

// Views of every kind: shallow and deep, Mandelbrot and Julia, and extreme
// ones whose points land far beyond the radius (negative smoothed counts,
// infinite squares) or whose texels are barely apart.
const std::vector<NamedView> views = {
    {"default", testviews::start()},
    {"deep seahorse", testviews::deepSeahorse()},
    {"seahorse valley", viewAt(-0.743643887037151, 0.131825904205330, 1e-5)},
    {"mini brot", viewAt(-1.7497591451303665, 0.0000000000000001, 1e-12)},
    {"rabbit", juliaAt(0.0, 0.0, 3.0, -0.123, 0.745)},
    {"deep julia", juliaAt(0.1, 0.3, 1e-7, -0.7269, 0.1889)},
    {"dust julia", juliaAt(0.0, 0.0, 4.0, 0.3, 0.5)},
    {"zoomed far out", viewAt(0.0, 0.0, 400.0)},
    {"beyond the double range", viewAt(0.0, 0.0, 1e300)},
    {"texels barely apart", viewAt(-0.75, 0.1, 1e-14)},
};

class BatchEvaluatorViews : public testing::TestWithParam<NamedView> {};

TEST_P(BatchEvaluatorViews, everyModeMatchesTheReference) {
    const Positions p = gridPositions(16);
    for (int mode = 0; mode < colourModeCount; ++mode) {
        SCOPED_TRACE("colour mode " + std::to_string(mode));
        expectAllKernelsMatch(paramsFor(GetParam(), mode), p);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, BatchEvaluatorViews, testing::ValuesIn(views),
                         [](const testing::TestParamInfo<NamedView>& test) {
                             std::string name = test.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// Random views near the boundary, at random depths, in random modes.
TEST(BatchEvaluator, randomViewsMatchTheReference) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Positions p = gridPositions(32);
    for (int i = 0; i < 24; ++i) {
        // Points just outside the main cardioid keep every depth interesting.
        const double angle = 2.0 * std::acos(-1.0) * unit(random);
        const double radius = 0.5 + 0.01 * unit(random);
        NamedView v{"random", viewAt(radius * std::cos(angle) - 0.25 * std::cos(2 * angle) + 0.02,
                                     radius * std::sin(angle) - 0.25 * std::sin(2 * angle),
                                     std::pow(10.0, -12.0 * unit(random)))};
        if (unit(random) < 0.3)
            v.view.toggleJulia(); // the Julia set of the centre
        const int mode = static_cast<int>(random() % colourModeCount);
        SCOPED_TRACE("view " + std::to_string(i) + ", colour mode " + std::to_string(mode));
        expectAllKernelsMatch(paramsFor(v, mode), p);
    }
}

// The real point that escapes after exactly `target` iterations, found by
// bisection between a point that escapes early and one inside.
double pointEscapingAfter(int target, int cap) {
    const EvalParams probe =
        planeParams(0.0, 0.0, 1.0, 1.0, cap, static_cast<int>(ColourMode::countCycle), 0.0);
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    auto count = [&](double re) {
        const EscapeOutcome o = escapeTime(probe, re, 0.0, ox.data(), oy.data());
        return o.escaped ? o.n : cap + 1;
    };
    // Counts fall as the point moves right of 1/4, the cusp of the set.
    double early = 0.5, late = 0.25;
    for (int step = 0; step < 200; ++step) {
        if (count(early) == target)
            return early;
        const double mid = 0.5 * (early + late);
        if (count(mid) > target)
            late = mid;
        else
            early = mid;
    }
    ADD_FAILURE() << "no point escapes after " << target;
    return early;
}

// Points at the edges of the rules: escapes in the last allowed iteration
// and in the one after it (inside), the radius reached exactly, a first
// iterate outside the radius, and the origin, mixed with ordinary points so
// that they meet every lane position.
TEST(BatchEvaluator, edgesOfTheRulesMatchTheReference) {
    const int cap = 300;
    const double atCap = pointEscapingAfter(cap, cap + 10);
    const double pastCap = pointEscapingAfter(cap + 1, cap + 10);
    // Texel column c stands for re = c, row r for im = r / 8.
    const EvalParams base = planeParams(0.0, 0.0, 1.0, 0.125, cap, 0, 1e-3);
    Positions p;
    for (int i = 0; i < 40; ++i) {
        p.add(atCap, 0);
        p.add(pastCap, 0);
        p.add(-2.0, 0);     // x2 + y2 == 4 after one iteration
        p.add(0.0, i % 9);  // from 0 to 1i, mostly inside
        p.add(3.0, 0);      // out at once
        p.add(0.0, 0);      // never escapes
        p.add(-1.0, i % 3); // inside, a period-2 orbit, and outside
    }
    for (int mode = 0; mode < colourModeCount; ++mode) {
        SCOPED_TRACE("colour mode " + std::to_string(mode));
        EvalParams params = base;
        params.colourMode = mode;
        expectAllKernelsMatch(params, p);
    }
}

// Limits far below the viewer's: every escape and every inside point then
// falls within the first few passes, where the kernels take shortcuts.
TEST(BatchEvaluator, tinyIterationLimitsMatchTheReference) {
    Positions p;
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 24; ++column)
            p.add(column, row);
    for (int limit : {-3, 0, 1, 2, 7, 8, 9, 17}) {
        for (int mode : {0, 2, 3, 4, 7}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + ", colour mode " +
                         std::to_string(mode));
            // From -2.2 - 1.1i to 0.8 + 1.9i, in steps of 1/8.
            const EvalParams params = planeParams(-2.2, -1.1, 0.125, 0.125, limit, mode, 1e-2);
            expectAllKernelsMatch(params, p);
        }
    }
}

// The derivative overflow, the estimate on either side of the threshold and
// the inside points all occur in this mode 7 view, so each kernel's carried
// derivative is checked against every branch of the reference.
TEST(BatchEvaluator, distanceEstimateBranchesAreAllCovered) {
    const EvalParams params = paramsFor(views[2], 7);
    const Positions p = gridPositions(8);
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    int overflowed = 0, below = 0, above = 0;
    for (int i = 0; i < p.count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        const EscapeOutcome o = escapeTime(params, p.columns[k], p.rows[k], ox.data(), oy.data());
        if (!o.escaped)
            continue;
        const OrbitDerivative d = orbitDerivative(o.n, ox.data(), oy.data());
        if (d.overflow)
            ++overflowed;
        else if (escapedIndex(params, o.n, o.r2, d) == insideIndex)
            ++below;
        else
            ++above;
    }
    EXPECT_GT(overflowed, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
    expectAllKernelsMatch(params, p);
}

TEST(BatchEvaluator, batchesOfAnySizeAndOrder) {
    const EvalParams params = paramsFor(views[2], 5);
    std::mt19937 random(7);
    for (int count : {0, 1, 3, 7, 9, 127, 128, 129, 1000}) {
        SCOPED_TRACE("count " + std::to_string(count));
        Positions p;
        for (int i = 0; i < count; ++i)
            p.add(random() % grid, random() % grid);
        expectAllKernelsMatch(params, p);
    }
}

// Runs of texels along rows, as the scan hands them over: the same indexes
// as the positions they stand for, in the same order. Empty runs and runs of
// every step, spanning several chunks of positions.
TEST(BatchEvaluator, texelRunsMatchThePositionsTheyStandFor) {
    const EvalParams params = paramsFor(views[2], 5);
    std::mt19937 random(11);
    std::vector<TexelRun> runs;
    Positions p;
    for (int i = 0; i < 60; ++i) {
        const TexelRun run{static_cast<int>(random() % 64), static_cast<int>(random() % grid),
                           1 + static_cast<int>(random() % 8), static_cast<int>(random() % 100)};
        runs.push_back(run);
        for (int k = 0; k < run.count; ++k)
            p.add(run.column + run.step * k, run.row);
    }
    const std::vector<int> expected = referenceIndexes(params, p);
    for (InstructionSet isa : supportedInstructionSets()) {
        for (int threads : {1, 0}) {
            BatchEvaluator evaluator(threads, isa);
            std::vector<int> got(expected.size(), -1);
            evaluator.evaluate(params, runs.data(), static_cast<int>(runs.size()), got.data());
            EXPECT_EQ(mismatches(p, expected, got), "")
                << instructionSetName(isa) << " on " << evaluator.threadCount() << " threads";
        }
    }
}

TEST(BatchEvaluator, moreThreadsThanCoresAndReuseAcrossCalls) {
    const Positions p = gridPositions(16);
    BatchEvaluator evaluator(5, bestInstructionSet());
    EXPECT_EQ(evaluator.threadCount(), 5);
    for (int mode : {5, 7, 3}) {
        const EvalParams params = paramsFor(views[1], mode);
        std::vector<int> got(p.columns.size(), -1);
        evaluator.evaluate(params, p.columns.data(), p.rows.data(), p.count(), got.data());
        EXPECT_EQ(mismatches(p, referenceIndexes(params, p), got), "") << "mode " << mode;
    }
}

TEST(BatchEvaluator, instructionSetChoice) {
    EXPECT_TRUE(instructionSetSupported(InstructionSet::scalar));
    EXPECT_TRUE(instructionSetSupported(bestInstructionSet()));
#if defined(__x86_64__)
    EXPECT_TRUE(instructionSetSupported(InstructionSet::sse2));
    EXPECT_NE(bestInstructionSet(), InstructionSet::scalar);
#endif
    EXPECT_EQ(BatchEvaluator(1).instructionSet(), bestInstructionSet());
    EXPECT_GE(BatchEvaluator().threadCount(), 1);
}

// A full render through the scan, slice by slice: the batched scan leaves
// the same pixels, cursors and upload bands as the scalar one after every
// call.
void expectSameRender(const EvalParams& params, InstructionSet isa, int threads) {
    PaletteEntry palette[paletteSize];
    generatePalette(2, palette);
    std::vector<unsigned char> reference(grid * grid * 4, 0), batched(grid * grid * 4, 0);
    ImageView referenceImage{reference.data(), grid * 4, grid, grid};
    ImageView batchImage{batched.data(), grid * 4, grid, grid};
    ScanCursor referenceCursor{0, 0, 8, 8, 0, false};
    ScanCursor batchCursor = referenceCursor;
    BatchEvaluator evaluator(threads, isa);
    for (int call = 0; !referenceCursor.renderDone; ++call) {
        // Alternate the full and the halved budget, as a transition does.
        const int budget = call % 3 == 2 ? 6000 : 12000;
        const ScanSlice r = scanSlice(referenceCursor, budget, params, palette, referenceImage);
        const ScanSlice f = scanSlice(batchCursor, budget, params, palette, batchImage, evaluator);
        ASSERT_EQ(f.firstRow, r.firstRow) << "call " << call;
        ASSERT_EQ(f.endRow, r.endRow) << "call " << call;
        ASSERT_EQ(f.completed, r.completed) << "call " << call;
        ASSERT_EQ(batchCursor.scanX, referenceCursor.scanX) << "call " << call;
        ASSERT_EQ(batchCursor.scanY, referenceCursor.scanY) << "call " << call;
        ASSERT_EQ(batchCursor.blockSize, referenceCursor.blockSize) << "call " << call;
        ASSERT_EQ(batchCursor.skipMask, referenceCursor.skipMask) << "call " << call;
        ASSERT_TRUE(batched == reference) << "pixels differ after call " << call;
    }
    EXPECT_TRUE(batchCursor.renderDone);
}

TEST(BatchScan, fullRenderOfTheDefaultViewIsUnchanged) {
    expectSameRender(paramsFor(views[0], 5), bestInstructionSet(), 0);
}

TEST(BatchScan, fullRenderOfAJuliaSetIsUnchangedOnEveryInstructionSet) {
    for (InstructionSet isa : supportedInstructionSets()) {
        SCOPED_TRACE(instructionSetName(isa));
        expectSameRender(paramsFor(views[4], 7), isa, 1);
    }
}

} // namespace
