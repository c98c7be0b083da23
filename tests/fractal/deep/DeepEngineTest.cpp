// Deep texels against the MPFR oracle: rebasing, runs of the table, distances and the needle's tip, each where a fault would show.
#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/DeepReference.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"
#include "tests/support/ExactEscape.h"

#include <gtest/gtest.h>

namespace {

PreciseView mandelbrotAt(const char* x, const char* y, const char* width) {
    PreciseView v;
    v.centerX = x;
    v.centerY = y;
    v.viewWidth = width;
    return v;
}

// Samples a grid of texels; each one whose exact count does not change when
// it moves by 2^-32 of a texel must match the oracle exactly, and most must.
void expectExactOnSampledTexels(const char* what, const DeepRequest& request, int samplesPerSide) {
    const OracleTally tally =
        expectOracleCounts(what, request, sampledTexels(request.grid, samplesPerSide));
    EXPECT_EQ(tally.sampled, samplesPerSide * samplesPerSide) << what;
    EXPECT_LE(tally.excused, tally.sampled / 2) << what;
}

TEST(DeepEngine, PublicLocationAt1e14IsExact) {
    DeepRequest request;
    request.view =
        mandelbrotAt("-1.759817130804847813610825010561798238243999999999999999999800",
                     "-0.012593310799749865383746631843264858450340000000000000000000", "4e-14");
    request.grid = GridSize{64, 64};
    request.maxIterations = 4036;
    expectExactOnSampledTexels("1e14", request, 8);
}

TEST(DeepEngine, TexelsOutlivingAnEscapedReferenceStayExact) {
    // The centre lies just right of the cusp and escapes after some hundred
    // iterations; texels left of it stay inside and go on only by rebasing.
    DeepRequest request;
    request.view = mandelbrotAt("0.2501", "0", "0.001");
    request.grid = GridSize{64, 64};
    request.maxIterations = 2000;
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    ASSERT_LT(reference->first().orbit.length(), 1000); // the reference does escape
    expectExactOnSampledTexels("cusp", request, 8);
}

// A zoom video's keyframes take the target's orbits: each wider view about
// the same centre, with its own lower limit and its own tables, must stay
// as exact as with a reference of its own. A view that needs more than the
// orbits hold (another centre, more iterations, more bits) is refused.
TEST(DeepEngine, SharedOrbitsServeWiderViewsExactly) {
    DeepRequest target;
    target.view =
        mandelbrotAt("-1.759817130804847813610825010561798238243999999999999999999800",
                     "-0.012593310799749865383746631843264858450340000000000000000000", "4e-14");
    target.grid = GridSize{64, 64};
    target.maxIterations = 4036;
    const std::shared_ptr<const DeepReference> orbits = builtReference(target);
    ASSERT_TRUE(orbits);
    struct Wider {
        const char* width;
        long long limit;
    };
    for (const Wider& w : {Wider{"1.6384e-10", 1500}, Wider{"4.194304e-8", 900}}) {
        DeepRequest keyframe = target;
        keyframe.view.viewWidth = w.width;
        keyframe.grid = GridSize{48, 32};
        keyframe.maxIterations = w.limit;
        ASSERT_TRUE(orbits->canShareOrbitsWith(keyframe)) << w.width;
        std::shared_ptr<const DeepReference> shared;
        ASSERT_EQ(DeepReference::buildSharing(keyframe, *orbits, shared), Preparation::ready);
        EXPECT_EQ(shared->maxIterations(), w.limit);
        EXPECT_LE(shared->first().orbit.length(), w.limit + 2);
        const ExactView exact = exactViewOf(keyframe);
        const OracleTally tally = expectOracleCounts(w.width, *shared, exact, precisionFor(exact),
                                                     sampledTexels(keyframe.grid, 8));
        EXPECT_EQ(tally.sampled, 64);
        EXPECT_LE(tally.excused, tally.sampled / 2);
    }
    DeepRequest elsewhere = target, longer = target, finer = target;
    elsewhere.view.centerX = "-1.7598";
    longer.maxIterations = target.maxIterations + 1;
    finer.view.viewWidth = "4e-80"; // more bits than the centre's 60 digits need
    for (const DeepRequest* refused : {&elsewhere, &longer, &finer}) {
        EXPECT_FALSE(orbits->canShareOrbitsWith(*refused));
        std::shared_ptr<const DeepReference> none;
        EXPECT_EQ(DeepReference::buildSharing(*refused, *orbits, none), Preparation::badNumber);
        EXPECT_FALSE(none);
    }
}

// Beside the minibrot, texels pass near 0 where the reference does not.
// There the full value Z + z is much smaller than z, and a difference kept
// against the reference would carry the reference's rounding, not the
// texel's own digits: only rebasing onto the reference's start keeps them.
TEST(DeepEngine, TexelsPassingNearZeroRebaseAndStayExact) {
    const DeepRequest request = besideMinibrot();
    const OracleTally tally =
        expectOracleCounts("beside the minibrot", request, sampledTexels(request.grid, 8));
    // The minibrot's own texels are among the samples, and so are texels
    // that escape after passing it.
    EXPECT_GT(tally.inside, 0);
    EXPECT_LT(tally.inside + tally.excused, tally.sampled / 2);
}

// Skips through the table must land where single steps would. A radius too
// large by a small constant goes unnoticed here (the bound keeps the
// neglected z^2 below 2^-53 of a step, and a count moves only once errors
// reach about 2^-32 of a texel); these views catch radii wrong in their
// units or in the merge rule, and runs composed in the wrong order.
TEST(DeepEngine, SkipsThroughTheTableLandExactly) {
    const struct {
        const char* what;
        DeepRequest request;
        double inRunsShare; // of all iterations, at least
    } cases[] = {
        // Runs of thousands of steps hold for these tiny texels.
        {"Misiurewicz point i", misiurewiczSpirals(), 0.5},
        // Runs across the reference's near-zero passes must shrink to the
        // radius of their narrowest step.
        {"beside the minibrot", deepBesideMinibrot(), 0.01},
    };
    for (const auto& c : cases) {
        const OracleTally tally =
            expectOracleCounts(c.what, c.request, sampledTexels(c.request.grid, 6));
        EXPECT_GE(static_cast<double>(tally.counts.inRuns),
                  c.inRunsShare * static_cast<double>(tally.counts.iterations))
            << c.what;
        EXPECT_LE(tally.excused, tally.sampled / 2) << c.what;
    }
}

// The distance estimate follows the texel's derivative through single
// steps and runs alike, in texels of the view.
TEST(DeepEngine, DistanceEstimateFollowsTheExactDerivative) {
    const struct {
        const char* what;
        DeepRequest request;
    } cases[] = {
        {"Misiurewicz point i", misiurewiczSpirals()},
        {"beside the minibrot", besideMinibrot()},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<const DeepReference> reference = builtReference(c.request);
        ASSERT_TRUE(reference) << c.what;
        const ExactView exact = exactViewOf(c.request);
        const std::vector<TexelPosition> texels = sampledTexels(c.request.grid, 6);
        EXPECT_GT(expectOracleDistances(c.what, *reference, exact, precisionFor(exact), texels),
                  static_cast<int>(texels.size()) / 2)
            << c.what;
    }
}

// The needle's tip, -2, is the one place where an orbit of the set stays
// on the bailout circle: texels just right of it iterate near 2 for dozens
// of steps without escaping, texels left of it escape at once. On this
// grid column 16 is the tip itself; the reference lies right of it.
DeepRequest needleTip() {
    DeepRequest request;
    request.view = mandelbrotAt("-1.9999999999999999999999999", "0", "4e-25");
    request.grid = GridSize{64, 64};
    request.maxIterations = 1000;
    return request;
}

// Texels in the given columns, on rows spread over the grid.
std::vector<TexelPosition> inColumns(std::initializer_list<double> columns) {
    std::vector<TexelPosition> texels;
    for (const double row : {4.0, 20.0, 36.0, 52.0})
        for (const double column : columns)
            texels.push_back(TexelPosition{column, row});
    return texels;
}

// The reference's second value lies just inside the circle, which a texel
// left of the tip leaves: the table must not skip over that escape.
TEST(DeepEngine, LeftOfTheNeedleTipTexelsEscapeAtOnce) {
    const DeepRequest request = needleTip();
    const OracleTally tally =
        expectOracleCounts("left of the tip", request, inColumns({2, 6, 10, 14}));
    EXPECT_LE(tally.excused, tally.sampled / 2);
}

// Right of the tip, |Z + z|^2 falls short of 4 by less than 1e-23 at the first
// step: the escape test must not round it onto the circle.
TEST(DeepEngine, RightOfTheNeedleTipTexelsStayNearTheCircle) {
    const DeepRequest request = needleTip();
    const OracleTally tally =
        expectOracleCounts("right of the tip", request, inColumns({20, 30, 40, 50, 60}));
    EXPECT_LE(tally.excused, tally.sampled / 2);
}

TEST(DeepEngine, ReferenceBuildStopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    DeepRequest request;
    request.view = mandelbrotAt("-0.75", "0.1", "1e-20");
    request.maxIterations = 100000;
    std::shared_ptr<const DeepReference> reference;
    EXPECT_EQ(DeepReference::build(request, reference, &cancel), Preparation::cancelled);
    EXPECT_FALSE(reference);
}

TEST(DeepEngine, ViewsBeyondTheDepthLimitAreRefusedBeforeAnyWork) {
    // Just past the limit, and so far past it that MPFR's own exponent range
    // gives out: both say so instead of drawing.
    for (const char* width : {"1e-100001", "1e-999999999"}) {
        DeepRequest request;
        request.view = mandelbrotAt("-0.75", "0.1", width);
        request.maxIterations = 1000;
        std::shared_ptr<const DeepReference> reference;
        EXPECT_EQ(DeepReference::build(request, reference), Preparation::tooDeep) << width;
        EXPECT_FALSE(reference);
    }
}

} // namespace
