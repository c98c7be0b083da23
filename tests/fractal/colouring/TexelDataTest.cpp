// What the engines deliver of each texel to the colouring stage: the plain engine against an exact
// computation, the continuous count free of bands in both engines, and the two engines alike where
// they meet.
#include "fractal/Engines.h"
#include "fractal/View.h"
#include "fractal/plain/PlainTexelData.h"
#include "fractal/colouring/EscapeEnd.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"
#include "tests/support/EngineTexelData.h"
#include "tests/support/ExactTexelData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

constexpr Needs allNeeds = needsContinuous | needsDerivative | needsPhase;

std::string at(const std::string& what, double column, double row) {
    std::ostringstream s;
    s << what << " at texel (" << column << ", " << row << ")";
    return s.str();
}

// A plain view as the renderer lays it out on a grid of square texels.
EvalParams plainParams(const View& view, GridSize grid) {
    return evalParams(view, view.geometryIn(FrameSize{grid.columns, grid.rows}, grid));
}

// The plain engine's point for a texel, rounded to doubles as it rounds it:
// the exact computation starts from the very same point.
ExactStart plainStart(const EvalParams& p, double column, double row) {
    return exactStartOf(column * p.stepX + p.originX, row * p.stepY + p.originY, p.juliaMode,
                        p.juliaX, p.juliaY, std::fabs(p.stepX));
}

// The orbits of shallow views pass their first 53 bits through a few hundred
// to 4096 squarings that lose at most the bits of |dz/dc| (below 2^50 for
// any texel the comparison takes): 256 bits keep the exact values exact to
// far beyond a double.
constexpr long plainBits = 256;

View viewAt(double x, double y, double width) {
    View v;
    v.centerX = x;
    v.centerY = y;
    v.viewWidth = width;
    return v;
}

View juliaView(double kx, double ky, double width) {
    View v = viewAt(0.0, 0.0, width);
    v.juliaMode = true;
    v.juliaX = kx;
    v.juliaY = ky;
    return v;
}

struct PlainCase {
    const char* what;
    View view;
};

// Whole set, a boundary with spirals, a Julia set with interior and one of
// dust, and an escape radius other than 2.
std::vector<PlainCase> plainCases() {
    View seahorses = viewAt(-0.7436, 0.1318, 0.01);
    seahorses.fixedIterations = 4096;
    View wideBailout = viewAt(-0.16, 1.035, 0.05);
    wideBailout.bailout = 100;
    return {
        {"the start view", View()},
        {"seahorse valley at 0.01", seahorses},
        {"Julia set of -0.8 + 0.156i", juliaView(-0.8, 0.156, 3.2)},
        {"Julia dust of 0.3 + 0.5i", juliaView(0.3, 0.5, 2.5)},
        {"filaments with a bailout of 100", wideBailout},
    };
}

// Sampled texels of each view hold to the exact computation from the same
// double point: count, continuous count, estimate and phase.
TEST(PlainTexelData, ShallowViewsMatchTheExactComputation) {
    const GridSize grid{64, 48};
    for (const PlainCase& c : plainCases()) {
        const EvalParams params = plainParams(c.view, grid);
        const std::vector<TexelPosition> texels = sampledTexels(grid, 10);
        std::vector<ExactStart> starts;
        for (const TexelPosition& t : texels)
            starts.push_back(plainStart(params, t.column, t.row));
        const std::vector<ExactTexelData> exact =
            exactTexelData(starts, params.maxIterations, plainBits, params.bailout);
        int escaped = 0, inside = 0;
        for (std::size_t i = 0; i < texels.size(); ++i) {
            if (!exactCompares(exact[i]))
                continue;
            const TexelData got = plainTexelData(params, texels[i].column, texels[i].row, allNeeds);
            expectLikeExact(at(c.what, texels[i].column, texels[i].row), got, exact[i], allNeeds);
            escaped += exact[i].escaped;
            inside += !exact[i].escaped;
        }
        // Most sampled texels are far enough from the boundary to count.
        EXPECT_GE(escaped + inside, 70) << c.what;
        EXPECT_GT(escaped, 0) << c.what;
    }
}

// Every texel of a view escapes where escapeTime says it does: under a limit
// one below escapeTime's count it is inside, under that count it escapes,
// and the continuation past the bailout adds at least one step.
TEST(PlainTexelData, TheBailoutCountIsEscapeTimes) {
    const GridSize grid{64, 48};
    std::vector<double> orbitX(orbitCapacity), orbitY(orbitCapacity);
    for (const PlainCase& c : plainCases()) {
        const EvalParams params = plainParams(c.view, grid);
        int checkedAtTheLimit = 0;
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column) {
                const std::string where = at(c.what, column, row);
                const EscapeOutcome outcome =
                    escapeTime(params, column, row, orbitX.data(), orbitY.data());
                const TexelData got = plainTexelData(params, column, row, 0);
                ASSERT_EQ(got.inside(), !outcome.escaped) << where;
                if (!outcome.escaped)
                    continue;
                EXPECT_GT(got.count, static_cast<std::uint32_t>(outcome.n)) << where;
                // Limits stay in the evaluator's range of 256 to 4096.
                if (outcome.n <= 256)
                    continue;
                EvalParams cut = params;
                cut.maxIterations = outcome.n;
                EXPECT_FALSE(plainTexelData(cut, column, row, 0).inside()) << where;
                cut.maxIterations = outcome.n - 1;
                EXPECT_TRUE(plainTexelData(cut, column, row, 0).inside()) << where;
                ++checkedAtTheLimit;
            }
        }
        if (params.maxIterations > 256) {
            EXPECT_GT(checkedAtTheLimit, 0) << c.what;
        }
    }
}

// A texel carries what its colouring asked for and nothing else: the count
// whatever the needs, each field as the full request gives it, the others
// 0; and an inside texel its count alone.
TEST(TexelData, WhatATexelCarriesFollowsItsNeeds) {
    const GridSize grid{32, 32};
    const View plain = juliaView(-0.8, 0.156, 3.2); // interior about the centre
    const EvalParams plainParamsOfView = plainParams(plain, grid);
    PlainEngine plainEngine(2);

    DeepRequest request = besideMinibrot(); // a minibrot among escaping texels
    request.grid = grid;
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    DeepEvaluator deepEvaluator(2);
    deepEvaluator.use(reference);

    struct Engine {
        const char* what;
        TexelDataEvaluator& evaluator;
        EvalParams params;
    };
    const Engine engines[] = {{"plain", plainEngine, plainParamsOfView},
                              {"deep", deepEvaluator, EvalParams{}}};
    for (const Engine& e : engines) {
        const std::vector<TexelData> full =
            rowsOf(e.evaluator, e.params, grid, 0, grid.rows, allNeeds);
        int inside = 0, escaped = 0;
        for (const TexelData& t : full) {
            inside += t.inside();
            escaped += !t.inside();
            if (t.inside()) {
                EXPECT_EQ(t.fraction, 0.0f) << e.what;
                EXPECT_EQ(t.deX, 0.0f) << e.what;
                EXPECT_EQ(t.deY, 0.0f) << e.what;
                EXPECT_EQ(t.phase, 0.0f) << e.what;
            }
        }
        // Both kinds of texel, or the comparison below proves little.
        EXPECT_GT(inside, 0) << e.what;
        EXPECT_GT(escaped, 0) << e.what;
        for (const Needs needs : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
            const std::vector<TexelData> got =
                rowsOf(e.evaluator, e.params, grid, 0, grid.rows, needs);
            for (std::size_t i = 0; i < got.size(); ++i) {
                const std::string where = std::string(e.what) + ", needs " + std::to_string(needs) +
                                          ", texel " + std::to_string(i);
                EXPECT_EQ(got[i].count, full[i].count) << where;
                const bool continuous = (needs & needsContinuous) != 0;
                const bool derivative = (needs & needsDerivative) != 0;
                const bool phase = (needs & needsPhase) != 0;
                EXPECT_EQ(got[i].fraction, continuous ? full[i].fraction : 0.0f) << where;
                EXPECT_EQ(got[i].deX, derivative ? full[i].deX : 0.0f) << where;
                EXPECT_EQ(got[i].deY, derivative ? full[i].deY : 0.0f) << where;
                EXPECT_EQ(got[i].phase, phase ? full[i].phase : 0.0f) << where;
            }
        }
    }
}

// The continuation's edges, where a colouring indexing by the fraction or
// the phase would leave its range: |z| exactly at the radius steps once
// more, just past it stays with a fraction below 1, an orbit that ended on
// infinity or NaN keeps its count and nothing else, and an estimate beyond
// the float range is held at the largest float along its own direction.
TEST(TexelData, TheContinuationKeepsItsRangesAtTheEdges) {
    const auto end = [](double zx, double zy, double cx) {
        EscapeEnd e;
        e.n = 100;
        e.escaped = true;
        e.zx = zx;
        e.zy = zy;
        e.cx = cx;
        e.dx = 1.0;
        e.dAdd = 1.0;
        return e;
    };
    const struct {
        const char* what;
        EscapeEnd end;
        std::uint32_t count;
    } cases[] = {
        {"on the radius", end(largeRadius, 0.0, 1.0), 101},
        {"just past the radius", end(std::nextafter(largeRadius, 1e300), 0.0, 0.0), 100},
        {"past the radius's square", end(largeRadius * largeRadius * 2.0, 0.0, 0.0), 100},
        {"just below the positive axis", end(3.0, -1e-300, 0.0), 104},
        {"infinity", end(HUGE_VAL, 0.0, 0.0), 100},
        {"NaN", end(std::nan(""), 0.0, 0.0), 100},
    };
    for (const auto& c : cases) {
        const TexelData t = texelDataOf(c.end, allNeeds);
        EXPECT_EQ(t.count, c.count) << c.what;
        EXPECT_GE(t.fraction, 0.0f) << c.what;
        EXPECT_LT(t.fraction, 1.0f) << c.what;
        EXPECT_GE(t.phase, 0.0f) << c.what;
        EXPECT_LT(t.phase, 1.0f) << c.what;
        EXPECT_FALSE(std::isnan(t.deX) || std::isnan(t.deY)) << c.what;
        EXPECT_FALSE(std::isinf(t.deX) || std::isinf(t.deY)) << c.what;
    }
    EscapeEnd far = end(3.0, 0.0, 0.0);
    far.dExponent = -2000; // a derivative of 2^-2000 texels: an estimate of 2^2000
    const TexelData beyond = texelDataOf(far, allNeeds);
    EXPECT_EQ(beyond.deX, FLT_MAX);
    EXPECT_EQ(beyond.deY, 0.0f); // z and dz real: no part across
    EscapeEnd offAxis = end(1.5, 1.5, 0.0);
    offAxis.dy = 0.5;
    const TexelData inRange = texelDataOf(offAxis, allNeeds);
    offAxis.dExponent = -2000;
    const TexelData held = texelDataOf(offAxis, allNeeds);
    const double length = std::hypot(static_cast<double>(held.deX), static_cast<double>(held.deY));
    const double lengthInRange = std::hypot(inRange.deX, inRange.deY);
    EXPECT_NEAR(length, FLT_MAX, 1e-6 * FLT_MAX);
    EXPECT_NEAR(held.deX / length, inRange.deX / lengthInRange, 1e-6);
    EXPECT_NEAR(held.deY / length, inRange.deY / lengthInRange, 1e-6);
    EscapeEnd inside = far;
    inside.escaped = false;
    const TexelData t = texelDataOf(inside, allNeeds);
    EXPECT_TRUE(t.inside());
    EXPECT_EQ(t.fraction, 0.0f);
    EXPECT_EQ(t.deX, 0.0f);
}

// Just above the switch both engines can draw a view: the plain engine's
// doubles still tell its texels apart, and the deep engine measures the same
// texels against its reference. Forced onto the same texels they must agree.
// They place a texel apart by the plain engine's rounding of its point (at
// most 1.5 units in the last place of |c| < 1 over three roundings: 9e-6 of
// a texel 1.8e-11 wide), and its iteration's roundings act alike: measured
// together at up to 7e-6 texels over this view. A displacement delta moves
// the continuous count by 2 delta / (ln 2 DE), the estimate and its
// direction by a few delta / DE and the phase, arg z_n, by (ln|z_n| / pi)
// delta / DE turns (ln|z_n| < 22 at the radius). With delta = 5e-5, five
// times that bound, and texels at least 0.01 from the boundary, the
// tolerances stay below a hundredth where the count itself has to match.
TEST(TexelDataEngines, BothEnginesAgreeJustAboveTheSwitch) {
    PreciseView view;
    view.centerX = "-0.743643887037151";
    view.centerY = "0.131825904205330";
    const GridSize grid{64, 64};
    const double width = 1.25 * grid.columns * std::ldexp(1.0, -switchStepBits);
    view.viewWidth = exactDecimal(0.5 * width);
    ASSERT_TRUE(needsDeepEngine(view, grid));
    view.viewWidth = exactDecimal(width);
    ASSERT_FALSE(needsDeepEngine(view, grid));

    const View shown = plainView(view, grid);
    const EvalParams params = plainParams(shown, grid);
    ASSERT_EQ(params.maxIterations, iterationLimitFor(view, grid));
    PlainEngine plain(0);
    const std::vector<TexelData> a = rowsOf(plain, params, grid, 0, grid.rows, allNeeds);
    DeepRequest request;
    request.view = view;
    request.grid = grid;
    request.maxIterations = iterationLimitFor(view, grid);
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    DeepEvaluator deep(0);
    deep.use(reference);
    const std::vector<TexelData> b = rowsOf(deep, EvalParams{}, grid, 0, grid.rows, allNeeds);

    const double delta = 5e-5;
    const double floatFloor = 1e-6; // the fields' float rounding, with room
    int bothInside = 0, compared = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string where =
            at("the switch view", static_cast<double>(i % 64), static_cast<double>(i / 64));
        const double deA = std::hypot(a[i].deX, a[i].deY), deB = std::hypot(b[i].deX, b[i].deY);
        if (a[i].inside() || b[i].inside()) {
            // Only a texel at the boundary may be inside for one engine alone.
            EXPECT_FALSE(!a[i].inside() && deA >= 1e-3) << where << ": inside for the deep engine";
            EXPECT_FALSE(!b[i].inside() && deB >= 1e-3) << where << ": inside for the plain engine";
            bothInside += a[i].inside() && b[i].inside();
            continue;
        }
        const double de = std::min(deA, deB);
        if (de < 1e-2)
            continue;
        ++compared;
        const double continuousTolerance = floatFloor + 2.0 / std::log(2.0) * delta / de;
        if (b[i].fraction > continuousTolerance && b[i].fraction < 1.0 - continuousTolerance) {
            EXPECT_EQ(a[i].count, b[i].count) << where;
        }
        EXPECT_NEAR(a[i].continuous(), b[i].continuous(), continuousTolerance) << where;
        EXPECT_NEAR(deA, deB, floatFloor * deB + 4.0 * delta) << where;
        EXPECT_LT(std::hypot(a[i].deX / deA - b[i].deX / deB, a[i].deY / deA - b[i].deY / deB),
                  floatFloor + 4.0 * delta / de)
            << where;
        const double turns = std::fabs(a[i].phase - b[i].phase);
        EXPECT_LT(std::min(turns, 1.0 - turns), floatFloor + 8.0 * delta / de) << where;
    }
    // The view holds interior, and most of its texels are clear enough of
    // the boundary to be compared.
    EXPECT_GT(bothInside, 0);
    EXPECT_GT(compared, static_cast<int>(a.size()) / 2);
}

} // namespace
