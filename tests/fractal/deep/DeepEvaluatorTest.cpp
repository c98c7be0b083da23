// The threaded deep evaluator: its colouring against the oracle, its threads against single texels, and cancelling.
#include "fractal/deep/DeepEvaluator.h"
#include "fractal/Palette.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

EvalParams colouredBy(int mode, const DeepReference& reference) {
    EvalParams params{};
    params.colourMode = mode;
    params.maxIterations = static_cast<int>(reference.maxIterations());
    return params;
}

// Every texel of the grid, a row at a time.
std::vector<TexelRun> wholeGrid(GridSize grid) {
    std::vector<TexelRun> runs;
    for (int row = 0; row < grid.rows; ++row)
        runs.push_back(TexelRun{0, row, 1, grid.columns});
    return runs;
}

// The indexes of `runs`, -1 where the evaluator wrote none.
std::vector<int> evaluated(DeepEvaluator& evaluator, const EvalParams& params,
                           const std::vector<TexelRun>& runs) {
    long long total = 0;
    for (const TexelRun& r : runs)
        total += r.count;
    std::vector<int> indexes(static_cast<std::size_t>(total), -1);
    evaluator.evaluate(params, runs.data(), static_cast<int>(runs.size()), indexes.data());
    return indexes;
}

// Mode 3's index of a smoothed count: its whole part, wrapped into the palette.
int paletteIndexOf(double smoothed) {
    const int k = static_cast<int>(smoothed);
    return ((k % generatedColours) + generatedColours) % generatedColours;
}

// A texel as the oracle sees it: its count and its distance estimate.
struct Sample {
    TexelPosition at;
    ExactEscape exact;
    double distance;
};

// The sampled texels whose exact count stays put when they move by 2^-32
// of a texel: only their colours are fixed.
std::vector<Sample> wellConditionedSamples(const DeepRequest& request, int perSide) {
    const ExactView exact = exactViewOf(request);
    const long bits = precisionFor(exact);
    const long long limit = request.maxIterations;
    const double nudge = std::ldexp(1.0, -32);
    std::vector<Sample> samples;
    for (const TexelPosition& t : sampledTexels(request.grid, perSide)) {
        const ExactEscape e = exactEscape(exact, t.column, t.row, limit, bits);
        const ExactEscape moved = exactEscape(exact, t.column + nudge, t.row + nudge, limit, bits);
        if (moved.escaped == e.escaped && moved.n == e.n)
            samples.push_back(Sample{t, e, exactDistance(exact, t.column, t.row, limit, bits)});
    }
    return samples;
}

// Modes 0 to 6 colour the count as plain views do, mode 3 through the
// smoothed count, and mode 7 by the distance estimate against four texels.
void expectColouredAsTheOracleSays(const EvalParams& params, int got, const Sample& s) {
    const ExactEscape& e = s.exact;
    std::ostringstream where;
    where << "mode " << params.colourMode << " at texel (" << s.at.column << ", " << s.at.row
          << ")";
    if (!e.escaped) {
        EXPECT_EQ(got, insideIndex) << where.str();
    } else if (params.colouredBy(ColourMode::smoothedCount)) {
        // The engine's r2 differs from the exact one in its last digits: an
        // index either side of a boundary that close will do.
        const double v = smoothValue(e.n, e.r2);
        EXPECT_TRUE(got == paletteIndexOf(v - 0.02) || got == paletteIndexOf(v + 0.02))
            << where.str() << ": " << got << " for the smoothed count " << v;
    } else if (params.colouredBy(ColourMode::distanceEstimate)) {
        if (std::fabs(s.distance - 4.0) > 0.04) {
            EXPECT_EQ(got, s.distance < 4.0 ? insideIndex : secondIndex)
                << where.str() << ": the exact estimate is " << s.distance << " texels";
        }
    } else {
        EXPECT_EQ(got, escapedIndex(params, static_cast<int>(e.n), e.r2,
                                    OrbitDerivative{0.0, 0.0, false}))
            << where.str() << ": the oracle escapes at " << e.n;
    }
}

// The share of the picture drawn black in mode 7.
double boundaryShare(const std::vector<int>& indexes) {
    long long boundary = 0;
    for (const int i : indexes)
        boundary += i == insideIndex;
    return static_cast<double>(boundary) / static_cast<double>(indexes.size());
}

// Each mode on every sampled texel of a view, against the oracle.
void expectEveryModeAsTheOracleSays(const std::string& what, const DeepRequest& request) {
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference) << what;
    DeepEvaluator evaluator(2);
    evaluator.use(reference);
    const std::vector<TexelRun> runs = wholeGrid(request.grid);
    const std::vector<Sample> samples = wellConditionedSamples(request, 6);
    ASSERT_GT(samples.size(), 18u) << what;
    for (int mode = 0; mode < colourModeCount; ++mode) {
        const EvalParams params = colouredBy(mode, *reference);
        const std::vector<int> indexes = evaluated(evaluator, params, runs);
        for (const Sample& s : samples) {
            SCOPED_TRACE(what);
            const std::size_t i =
                static_cast<std::size_t>(s.at.row * request.grid.columns + s.at.column);
            expectColouredAsTheOracleSays(params, indexes[i], s);
        }
    }
}

TEST(DeepEvaluator, EveryColourModeColoursTheOraclesCount) {
    expectEveryModeAsTheOracleSays("spirals at 1e-120", misiurewiczSpirals());
    // Counts past 1023, where 2^n overflows a double and mode 3 must smooth
    // the count without it.
    DeepRequest deeper = misiurewiczSpirals();
    deeper.view.viewWidth = "1e-400";
    expectEveryModeAsTheOracleSays("spirals at 1e-400", deeper);
}

// No texel of these spirals is inside: the black texels of mode 7 are the
// boundary, drawn about a texel wide, a small part of a picture of filaments.
TEST(DeepEvaluator, BoundaryIsAThinPartOfThePicture) {
    const DeepRequest request = misiurewiczSpirals();
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    DeepEvaluator evaluator(2);
    evaluator.use(reference);
    const EvalParams params =
        colouredBy(static_cast<int>(ColourMode::distanceEstimate), *reference);
    const double share = boundaryShare(evaluated(evaluator, params, wholeGrid(request.grid)));
    EXPECT_GT(share, 0.01);
    EXPECT_LT(share, 0.5);
}

// Runs of every shape: whole rows, every third texel of a row from an odd
// column, single texels.
std::vector<TexelRun> mixedRuns(GridSize grid) {
    std::vector<TexelRun> runs;
    for (int row = 0; row < grid.rows; ++row) {
        if (row % 3 == 0)
            runs.push_back(TexelRun{0, row, 1, grid.columns});
        else if (row % 3 == 1)
            runs.push_back(TexelRun{1, row, 3, (grid.columns - 1) / 3});
        else
            runs.push_back(TexelRun{row % grid.columns, row, 1, 1});
    }
    return runs;
}

// Every instruction set's lanes, on several threads, take the very steps and
// runs of a texel walked alone: the same index and the same counts. The
// shallow minibrot view rebases often and never takes a run; the deep one
// takes runs across the reference's near-zero passes; the short reference ends within
// a hundred steps, and its one mark starts a run shorter than 128.
TEST(DeepEvaluator, ThreadsAndLanesGiveEachTexelsOwnIndexAndCounts) {
    for (const DeepRequest& request : {besideMinibrot(), deepBesideMinibrot(), shortReference()}) {
        const std::shared_ptr<const DeepReference> reference = builtReference(request);
        ASSERT_TRUE(reference);
        const std::vector<TexelRun> runs = mixedRuns(request.grid);
        for (const int mode : {static_cast<int>(ColourMode::oddEvenBy4),
                               static_cast<int>(ColourMode::distanceEstimate)}) {
            const EvalParams params = colouredBy(mode, *reference);
            const bool withDistance = params.colouredBy(ColourMode::distanceEstimate);
            std::vector<int> expected;
            DeepCounts expectedCounts;
            for (const TexelRun& r : runs)
                for (int k = 0; k < r.count; ++k) {
                    const DeepOutcome o = deepEscape(*reference, r.column + k * r.step, r.row,
                                                     withDistance, expectedCounts);
                    expected.push_back(deepOutcomeIndex(params, o));
                }
            for (const InstructionSet isa : supportedInstructionSets()) {
                const std::string what = std::string("mode ") + std::to_string(mode) + ", " +
                                         instructionSetName(isa) + ", width " +
                                         request.view.viewWidth;
                DeepEvaluator evaluator(3, isa);
                ASSERT_EQ(evaluator.threadCount(), 3);
                ASSERT_EQ(evaluator.instructionSet(), isa);
                evaluator.use(reference);
                const std::vector<int> got = evaluated(evaluator, params, runs);
                EXPECT_FALSE(evaluator.lastCallCancelled());
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], expected[i]) << what << ", texel " << i << " of the runs";
                EXPECT_EQ(evaluator.counts().iterations, expectedCounts.iterations) << what;
                EXPECT_EQ(evaluator.counts().stepped, expectedCounts.stepped) << what;
                EXPECT_EQ(evaluator.counts().inRuns, expectedCounts.inRuns) << what;
            }
        }
    }
}

TEST(DeepEvaluator, CancelledCallStopsEarlyAndTheNextOneCompletes) {
    const DeepRequest request = misiurewiczSpirals();
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    const std::vector<TexelRun> runs = wholeGrid(request.grid);
    const EvalParams params = colouredBy(static_cast<int>(ColourMode::countCycle), *reference);
    DeepEvaluator evaluator(2);
    evaluator.use(reference);

    std::atomic<bool> cancel{true};
    evaluator.cancelWith(&cancel);
    const std::vector<int> stopped = evaluated(evaluator, params, runs);
    EXPECT_TRUE(evaluator.lastCallCancelled());
    long long untouched = 0;
    for (const int i : stopped)
        untouched += i == -1;
    EXPECT_GT(untouched, 0);

    cancel = false;
    const std::vector<int> whole = evaluated(evaluator, params, runs);
    EXPECT_FALSE(evaluator.lastCallCancelled());
    DeepCounts counts;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const int column = static_cast<int>(i) % request.grid.columns;
        const int row = static_cast<int>(i) / request.grid.columns;
        const DeepOutcome o = deepEscape(*reference, column, row, false, counts);
        ASSERT_EQ(whole[i], deepOutcomeIndex(params, o))
            << "texel (" << column << ", " << row << ")";
    }
}

} // namespace
