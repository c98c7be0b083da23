// Deep texels whose height is not their width: the rows of a stretched grid against a grid of square texels over the same plane.
#include "fractal/deep/DeepEngine.h"
#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/DeepEvaluator.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A grid whose texels are `scale` times as high as wide, and the grid of
// square texels as wide over the same plane: its row squareRows * k lies
// where the other's row scaledRows * k does.
struct Stretch {
    const char* name;
    double scale;
    int scaledRows, squareRows; // scale * scaledRows == squareRows, exactly
};

// 3/4 as the viewer's 800 x 600 window has it, and 2 for a window twice
// as tall as wide.
const Stretch stretches[] = {{"4:3 window", 0.75, 4, 3}, {"1:2 window", 2.0, 1, 2}};

DeepRequest stretched(DeepRequest request, const Stretch& s) {
    request.rowScale = s.scale;
    return request;
}

// The square grid over the same plane: as wide, rows as high as its texels
// are wide.
DeepRequest squareFor(DeepRequest request, const Stretch& s) {
    request.grid.rows = request.grid.rows * s.squareRows / s.scaledRows;
    return request;
}

void expectSameOutcome(const DeepOutcome& a, const DeepOutcome& b, const DeepCounts& ca,
                       const DeepCounts& cb, const std::string& where) {
    EXPECT_EQ(a.escaped, b.escaped) << where;
    EXPECT_EQ(a.n, b.n) << where;
    EXPECT_EQ(a.r2, b.r2) << where;
    EXPECT_EQ(a.distance, b.distance) << where;
    // The same runs of the table: both tables hold as far out as the grid reaches.
    EXPECT_EQ(ca.inRuns, cb.inRuns) << where;
    EXPECT_EQ(ca.runsTaken, cb.runsTaken) << where;
}

// A stretched row lies where the square grid's row over it lies, to the
// bit: the same texel offsets, the same tables, the same outcome. Rows
// anywhere else would show as other counts, escape radii or runs.
void expectRowsOnTheSquareGrid(const char* what, const DeepRequest& base) {
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(std::string(what) + ", " + s.name);
        const DeepRequest scaled = stretched(base, s), square = squareFor(base, s);
        const auto a = builtReference(scaled), b = builtReference(square);
        ASSERT_TRUE(a && b);
        int escaped = 0;
        for (int k = 0; k * s.scaledRows < base.grid.rows; ++k)
            for (int column = 0; column < base.grid.columns; ++column) {
                DeepCounts ca, cb;
                const DeepOutcome oa = deepEscape(*a, column, k * s.scaledRows, true, ca);
                const DeepOutcome ob = deepEscape(*b, column, k * s.squareRows, true, cb);
                expectSameOutcome(oa, ob, ca, cb,
                                  "texel " + std::to_string(column) + ", row pair " +
                                      std::to_string(k));
                escaped += oa.escaped;
            }
        EXPECT_GT(escaped, 0); // not a picture of the inside alone
    }
}

// A Julia set's texels start from their own point rather than adding it:
// they are placed alike. The Julia set of i about i is a dendrite there.
DeepRequest juliaSpirals() {
    DeepRequest request = misiurewiczSpirals();
    request.view.juliaMode = true;
    request.view.juliaX = "0";
    request.view.juliaY = "1";
    return request;
}

TEST(DeepRowScale, StretchedRowsAreTheSquareGridsRows) {
    expectRowsOnTheSquareGrid("spirals", misiurewiczSpirals());
    expectRowsOnTheSquareGrid("beside the minibrot", besideMinibrot());
    expectRowsOnTheSquareGrid("Julia spirals", juliaSpirals());
}

// The evaluator's lanes place a texel as the walk alone does.
TEST(DeepRowScale, EvaluatorLanesPlaceStretchedRowsAlike) {
    const Stretch& s = stretches[0];
    const DeepRequest base = misiurewiczSpirals();
    const auto a = builtReference(stretched(base, s)), b = builtReference(squareFor(base, s));
    ASSERT_TRUE(a && b);
    std::vector<TexelRun> scaledRuns, squareRuns;
    for (int k = 0; k * s.scaledRows < base.grid.rows; ++k) {
        scaledRuns.push_back(TexelRun{0, k * s.scaledRows, 1, base.grid.columns});
        squareRuns.push_back(TexelRun{0, k * s.squareRows, 1, base.grid.columns});
    }
    const std::size_t count = scaledRuns.size() * static_cast<std::size_t>(base.grid.columns);
    EvalParams params{};
    params.colourMode = static_cast<int>(ColourMode::smoothedCount);
    params.maxIterations = static_cast<int>(base.maxIterations);
    std::vector<int> fromScaled(count, -1), fromSquare(count, -2);
    DeepEvaluator evaluator(2);
    evaluator.use(a);
    evaluator.evaluate(params, scaledRuns.data(), static_cast<int>(scaledRuns.size()),
                       fromScaled.data());
    evaluator.use(b);
    evaluator.evaluate(params, squareRuns.data(), static_cast<int>(squareRuns.size()),
                       fromSquare.data());
    EXPECT_EQ(fromScaled, fromSquare);
}

// Rows between the square grid's hold to the oracle at the points they
// stand for: a stretched row r lies at the square grid's fractional row
// scale * r.
TEST(DeepRowScale, RowsBetweenTheSquareGridsAreExact) {
    const Stretch& s = stretches[0];
    const DeepRequest base = besideMinibrot();
    const auto scaled = builtReference(stretched(base, s));
    ASSERT_TRUE(scaled);
    const ExactView exact = exactViewOf(squareFor(base, s));
    const long bits = precisionFor(exact);
    const double nudge = std::ldexp(1.0, -32);
    int compared = 0, escaped = 0;
    for (int row = 1; row < base.grid.rows; row += 6)
        for (int column = 2; column < base.grid.columns; column += 9) {
            const double at = s.scale * row;
            const ExactEscape e = exactEscape(exact, column, at, base.maxIterations, bits);
            const ExactEscape moved =
                exactEscape(exact, column + nudge, at + nudge, base.maxIterations, bits);
            if (moved.escaped != e.escaped || moved.n != e.n)
                continue; // no colour is fixed so near a change of count
            DeepCounts counts;
            const DeepOutcome o = deepEscape(*scaled, column, row, false, counts);
            EXPECT_EQ(o.escaped, e.escaped) << "texel " << column << ", " << row;
            EXPECT_EQ(o.n, e.n) << "texel " << column << ", " << row;
            ++compared;
            escaped += e.escaped;
        }
    EXPECT_GT(compared, 60);
    EXPECT_GT(escaped, 0);
    EXPECT_LT(escaped, compared); // the minibrot's texels are inside
}

// A picture prepared again for another window shape is drawn with the new
// shape, not the reference of the old one.
TEST(DeepRowScale, AnotherRowScaleIsAnotherReference) {
    Picture picture;
    const DeepRequest base = shortReference();
    picture.view = base.view;
    picture.grid = base.grid;
    picture.params.maxIterations = static_cast<int>(base.maxIterations);
    picture.deep = true;
    DeepEngine engine(1);
    for (const double scale : {1.0, 0.75, 2.0}) {
        picture.rowScale = scale;
        engine.prepare(picture);
        ASSERT_TRUE(engine.awaitPreparation(60.0));
        ASSERT_TRUE(engine.ready());
        EXPECT_EQ(engine.reference()->rowOffset(0), -scale * base.grid.rows / 2) << scale;
    }
}

} // namespace
