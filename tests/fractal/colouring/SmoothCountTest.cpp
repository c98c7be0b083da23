// The continuous count has no bands: between neighbouring texels it changes as the distance
// estimate's gradient says, across whole counts as anywhere else, in both engines.
#include "fractal/Engines.h"
#include "fractal/View.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/EngineTexelData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

constexpr Needs allNeeds = needsContinuous | needsDerivative | needsPhase;

// Within one whole count mu = n + 1 - log2(ln|z_n| / ln R) is smooth, and
// its gradient is exactly -(1 / ln 2) grad|z_n| / (|z_n| ln|z_n|): in
// texels -(2 / ln 2) u / DE, with u the unit vector along z / dz that
// (deX, deY) points along, so -(2 / ln 2) (deX, deY) / DE^2. Across a whole
// count mu stays continuous only as far as the radius is large: with the
// bailout of 2 as the radius it jumps by hundredths and more there, at 2^16
// by far less than 1e-6. The step between two neighbours is then the mean
// of their gradients (the trapezoid rule) up to a twelfth of mu's third
// derivative. Near the set mu falls like -a log2 of the distance to it,
// which is a DE / 2, with a between 1/2 (the tip of a filament: the
// potential of a connected set grows at least like the root of the
// distance) and 1 (a smooth edge): the rule's error comes to 2 / (a^2 DE^3),
// at most 8 / DE^3, measured at up to 5 / DE^3 beside i. The floats'
// rounding adds a few parts in 1e-7. The check allows 1e-6 + 16 / DE^3,
// with DE the smaller of the two.
double gradientOf(const TexelData& t, bool alongColumns) {
    const double x = t.deX, y = t.deY;
    return -(2.0 / std::log(2.0)) * (alongColumns ? x : y) / (x * x + y * y);
}

double distanceOf(const TexelData& t) { return std::hypot(t.deX, t.deY); }

// How many of the steps checked crossed from one whole count to another.
struct Crossings {
    int wholeCounts = 0;
};

void expectSmoothStep(const std::string& where, const TexelData& a, const TexelData& b,
                      bool alongColumns, Crossings& crossings) {
    ASSERT_FALSE(a.inside() || b.inside()) << where;
    const double step = b.continuous() - a.continuous();
    const double predicted = 0.5 * (gradientOf(a, alongColumns) + gradientOf(b, alongColumns));
    const double de = std::min(distanceOf(a), distanceOf(b));
    EXPECT_NEAR(step, predicted, 1e-6 + 16.0 / (de * de * de))
        << where << ": counts " << a.count << " + " << a.fraction << " and " << b.count << " + "
        << b.fraction << ", the estimate " << de << " texels";
    // The banding a colouring would show, however the estimate stood.
    EXPECT_LT(std::fabs(step), 0.2) << where;
    crossings.wholeCounts += a.count != b.count;
}

// Along a row, mu runs one way wherever the estimate's direction keeps its
// side: it grows towards the set, against (deX, deY).
void expectMonotoneRow(const std::string& where, const TexelData* row, int columns) {
    for (int c = 0; c + 1 < columns; ++c) {
        const TexelData& a = row[c];
        const TexelData& b = row[c + 1];
        if ((a.deX > 0.0f) != (b.deX > 0.0f) || a.deX == 0.0f || b.deX == 0.0f)
            continue;
        if (a.deX > 0.0f)
            EXPECT_LT(b.continuous(), a.continuous()) << where << ", column " << c;
        else
            EXPECT_GT(b.continuous(), a.continuous()) << where << ", column " << c;
    }
}

// A block of whole rows far from the set (every estimate at least 30
// texels): each pair of neighbours along rows and along columns steps as
// predicted, some of them across a whole count.
void expectNoBands(const std::string& what, const std::vector<TexelData>& data, GridSize grid,
                   int rows) {
    for (const TexelData& t : data)
        ASSERT_TRUE(!t.inside() && distanceOf(t) >= 30.0)
            << what << ": a texel near the set, the view is not what the test needs";
    Crossings alongRows, alongColumns;
    for (int r = 0; r < rows; ++r) {
        const TexelData* row = &data[static_cast<std::size_t>(r * grid.columns)];
        std::ostringstream where;
        where << what << ", row " << r;
        expectMonotoneRow(where.str(), row, grid.columns);
        for (int c = 0; c + 1 < grid.columns; ++c) {
            expectSmoothStep(where.str() + ", column " + std::to_string(c), row[c], row[c + 1],
                             true, alongRows);
            if (r + 1 < rows)
                expectSmoothStep(where.str() + ", column " + std::to_string(c) + " to the next row",
                                 row[c], row[c + grid.columns], false, alongColumns);
        }
    }
    EXPECT_GT(alongRows.wholeCounts, 0) << what << ": no whole count crossed along the rows";
    EXPECT_GT(alongColumns.wholeCounts, 0) << what << ": none crossed down the columns";
}

// The start view's upper rows, from about 1.25i upwards, on 1024 columns.
TEST(SmoothCount, ThePlainStartViewHasNoBands) {
    const GridSize grid{1024, 768};
    const View view;
    const EvalParams params =
        evalParams(view, view.geometryIn(FrameSize{grid.columns, grid.rows}, grid));
    PlainEngine engine(0);
    const int first = 704, rows = grid.rows - first;
    const std::vector<TexelData> data = rowsOf(engine, params, grid, first, rows, allNeeds);
    expectNoBands("the start view", data, grid, rows);
}

// Deep views beside the Misiurewicz point i, the set about a view's width away:
// at 1e-100 on either side of it, and at 6e-401 where the texels' offsets
// leave the double range.
TEST(SmoothCount, DeepViewsBesideTheSetHaveNoBands) {
    const struct {
        const char* x;
        const char* width;
    } cases[] = {{"1e-100", "3e-101"}, {"-1e-100", "1e-100"}, {"1e-400", "6e-401"}};
    for (const auto& c : cases) {
        DeepRequest request;
        request.view.centerX = c.x;
        request.view.centerY = "1";
        request.view.viewWidth = c.width;
        request.grid = GridSize{64, 64};
        request.maxIterations = 10000;
        const std::shared_ptr<const DeepReference> reference = builtReference(request);
        ASSERT_TRUE(reference) << c.x;
        DeepEvaluator evaluator(0);
        evaluator.use(reference);
        const std::vector<TexelData> data =
            rowsOf(evaluator, EvalParams{}, request.grid, 0, request.grid.rows, allNeeds);
        expectNoBands(std::string("i + ") + c.x + ", " + c.width + " wide", data, request.grid,
                      request.grid.rows);
    }
}

} // namespace
