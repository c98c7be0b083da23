// The deep engine's colouring data against an MPFR computation of the same texels: public
// locations, views beyond the double range, Julia sets and the far exterior.
#include "fractal/deep/DeepEvaluator.h"
#include "fractal/precise/Location.h"
#include "tests/support/DeepCentres.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"
#include "tests/support/EngineTexelData.h"
#include "tests/support/ExactTexelData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

constexpr Needs allNeeds = needsContinuous | needsDerivative | needsPhase;

// A public location at its own zoom on a 64 x 64 grid, its limit cut to
// `limit`: the texels that escape keep their counts, and those whose count
// lies beyond the cut stay inside. A limit of 0 when the file is missing.
DeepRequest locationRequest(const char* name, long long limit) {
    std::ifstream in(std::string(FRACTAL_LOCATIONS_DIR) + "/" + name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    Location location;
    std::string error;
    DeepRequest request;
    request.maxIterations = 0;
    if (!parseLocation(text.str(), location, error))
        return request;
    request.view.centerX = location.view.centerX;
    request.view.centerY = location.view.centerY;
    request.view.viewWidth.clear();
    request.view.zoom = location.view.zoom;
    request.grid = GridSize{64, 64};
    request.maxIterations = limit;
    return request;
}

const DecimalPoint dendrite{"0", "1"};                                // K = i: no interior
const DecimalPoint rabbit{"-0.122561166876654", "0.744861766619744"}; // K of period 3

// Digits for the Julia views' centres: a few dozen beyond the narrowest width.
constexpr long centreBits = 1250;

struct DeepCase {
    const char* name;
    std::function<DeepRequest()> request;
    // How many texels of each kind, taken from an even spread over the grid,
    // are held to the oracle: the deep locations' orbits cost up to a second
    // and a half each in MPFR, so they get few.
    int escaped, inside;
};

// The cut limits lie near each location's median count (measured on its
// 64 x 64 grid), so that the spread holds both kinds.
const DeepCase deepCases[] = {
    {"location1e50", [] { return locationRequest("1e50", 172000); }, 8, 2},
    {"location5e227", [] { return locationRequest("5e227", 1125000); }, 3, 1},
    {"location4e533", [] { return locationRequest("4e533", 105000); }, 6, 2},
    {"rabbitAt1e100",
     [] { return juliaRequest(rabbit, juliaRepeller(rabbit, centreBits), "1e-100"); }, 12, 4},
    {"dendriteThroughZeroAt1e330",
     [] {
         return juliaRequest(dendrite, juliaPreimage(DecimalPoint{"0", "0"}, dendrite, centreBits),
                             "1e-330");
     },
     12, 0},
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.name; }

class DeepTexelData : public ::testing::TestWithParam<DeepCase> {};

// Texels the engine finds at least this far from the boundary, ten times the
// oracle's own bar (exactCompares): a texel the engine places well clear of
// it must be clear of it by the oracle too.
constexpr double chosenDistance = 1e-2;

// Sampled texels of the view, escaped and inside, hold to the exact
// computation from the view's decimal centre and the texel's exact offset.
TEST_P(DeepTexelData, SampledTexelsMatchTheExactComputation) {
    const DeepCase& c = GetParam();
    const DeepRequest request = c.request();
    if (request.maxIterations == 0)
        GTEST_SKIP() << "no location file at " << FRACTAL_LOCATIONS_DIR;
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    DeepEvaluator evaluator(0);
    evaluator.use(reference);

    const std::vector<TexelPosition> spread = sampledTexels(request.grid, 12);
    const std::vector<TexelData> engine = dataAt(evaluator, EvalParams{}, spread, allNeeds);
    std::vector<TexelPosition> chosen;
    std::vector<TexelData> got;
    int escaped = 0, inside = 0;
    // Visited by a stride prime to the spread's 144, so that the few taken
    // lie all over the grid rather than along its first rows.
    for (std::size_t k = 0; k < spread.size(); ++k) {
        const std::size_t i = k * 89 % spread.size();
        const TexelData& t = engine[i];
        const bool take = t.inside()
                              ? inside < c.inside
                              : escaped < c.escaped && std::hypot(t.deX, t.deY) >= chosenDistance;
        if (!take)
            continue;
        chosen.push_back(spread[i]);
        got.push_back(t);
        inside += t.inside();
        escaped += !t.inside();
    }
    ASSERT_EQ(escaped, c.escaped) << "too few texels clear of the boundary";
    ASSERT_EQ(inside, c.inside) << "too few texels inside";

    const ExactView exact = exactViewOf(request);
    // 32 bits beyond what the escape count needs: the oracle's own rounding
    // then acts as a displacement of some 2^-96 of a texel, against the
    // engine's 1e-11 (see the tolerances).
    const long bits = precisionFor(exact) + 32;
    std::vector<ExactStart> starts;
    for (const TexelPosition& t : chosen)
        starts.push_back(exactStartOf(exact, t.column, t.row, bits));
    const std::vector<ExactTexelData> want =
        exactTexelData(starts, request.maxIterations, bits, reference->bailout());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        std::ostringstream where;
        where << c.name << " at texel (" << chosen[i].column << ", " << chosen[i].row << ")";
        ASSERT_TRUE(exactCompares(want[i]))
            << where.str() << ": the oracle puts it " << want[i].distance
            << " texels from the boundary, the engine " << std::hypot(got[i].deX, got[i].deY);
        expectLikeExact(where.str(), got[i], want[i], allNeeds);
    }
}

std::string caseName(const ::testing::TestParamInfo<DeepCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Views, DeepTexelData, ::testing::ValuesIn(deepCases), caseName);

// The limit parts the texels as the walk does: a texel whose orbit passes the
// bailout at iteration n escapes under a limit of n, with the count it has
// under any higher limit, and is inside under n - 1.
TEST(DeepTexelDataAtTheLimit, ATexelEscapingAtTheLimitEscapes) {
    const DeepRequest spirals = misiurewiczSpirals();
    const ExactView exact = exactViewOf(spirals);
    const long bits = precisionFor(exact) + 32;
    int checked = 0;
    for (const TexelPosition& t : sampledTexels(spirals.grid, 3)) {
        std::ostringstream where;
        where << "texel (" << t.column << ", " << t.row << ")";
        const ExactTexelData want =
            exactTexelData(exactStartOf(exact, t.column, t.row, bits), spirals.maxIterations, bits);
        if (!want.escaped)
            continue; // the centre, the Misiurewicz point itself
        ++checked;
        for (const long long limit : {want.bailoutCount, want.bailoutCount - 1}) {
            DeepRequest request = spirals;
            request.maxIterations = limit;
            const std::shared_ptr<const DeepReference> reference = builtReference(request);
            ASSERT_TRUE(reference) << where.str();
            DeepEvaluator evaluator(1);
            evaluator.use(reference);
            const TexelData got = dataAt(evaluator, EvalParams{}, {t}, allNeeds)[0];
            if (limit == want.bailoutCount)
                expectLikeExact(where.str() + " under a limit of its count", got, want, allNeeds);
            else
                EXPECT_TRUE(got.inside()) << where.str() << " under a limit one below its count";
        }
    }
    EXPECT_GE(checked, 8);
}

// A deep view of nothing but exterior, 1e-400 wide about -2.5: every
// estimate lies beyond the double range (a fraction of the plane over
// texels of 1e-402). Each must be held at the largest float along its
// true direction, on the centre row too, where z and dz are real and the
// direction has no part across.
TEST(DeepTexelDataFarOut, EstimatesBeyondTheDoubleRangeKeepTheirDirection) {
    DeepRequest request;
    request.view.centerX = "-2.5";
    request.view.centerY = "0";
    request.view.viewWidth = "1e-400";
    request.grid = GridSize{16, 16};
    request.maxIterations = 1000;
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    DeepEvaluator evaluator(1);
    evaluator.use(reference);
    const std::vector<TexelData> data =
        rowsOf(evaluator, EvalParams{}, request.grid, 0, request.grid.rows, allNeeds);
    const ExactView exact = exactViewOf(request);
    const long bits = precisionFor(exact) + 32;
    for (int row = 0; row < request.grid.rows; ++row) {
        for (int column = 0; column < request.grid.columns; column += 5) {
            const TexelData& t =
                data[static_cast<std::size_t>(row * request.grid.columns + column)];
            std::ostringstream where;
            where << "texel (" << column << ", " << row << ")";
            ASSERT_FALSE(t.inside()) << where.str();
            ASSERT_TRUE(std::isfinite(t.deX) && std::isfinite(t.deY))
                << where.str() << ": (" << t.deX << ", " << t.deY << ")";
            const ExactTexelData want =
                exactTexelData(exactStartOf(exact, column, row, bits), request.maxIterations, bits);
            ASSERT_GT(want.distance, static_cast<double>(FLT_MAX)) << where.str();
            const double length = std::hypot(t.deX, t.deY);
            EXPECT_NEAR(length, FLT_MAX, 1e-6 * FLT_MAX) << where.str();
            EXPECT_NEAR(t.deX / length, want.directionX, 1e-6) << where.str();
            EXPECT_NEAR(t.deY / length, want.directionY, 1e-6) << where.str();
        }
    }
}

} // namespace
