// Deep texels against the MPFR oracle: every well-conditioned sampled texel exact.
#include "fractal/DeepEscape.h"
#include "fractal/DeepReference.h"
#include "tests/support/ExactEscape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PreciseView mandelbrotAt(const char* x, const char* y, const char* width) {
    PreciseView v;
    v.centerX = x;
    v.centerY = y;
    v.viewWidth = width;
    return v;
}

ExactView exactViewOf(const PreciseView& v, GridSize grid) {
    return ExactView{v.centerX, v.centerY, v.viewWidth, grid.columns, grid.rows,
                     v.juliaMode, v.juliaX, v.juliaY};
}

std::shared_ptr<const DeepReference> built(const DeepRequest& request) {
    std::shared_ptr<const DeepReference> reference;
    EXPECT_EQ(DeepReference::build(request, reference), DeepStatus::ready);
    return reference;
}

// Samples a grid of texels; each one whose exact count does not change when
// it moves by 2^-32 of a texel must match the oracle exactly.
void expectExactOnSampledTexels(const char* what, const DeepRequest& request, int samplesPerSide) {
    const std::shared_ptr<const DeepReference> reference = built(request);
    ASSERT_TRUE(reference);
    const ExactView exact = exactViewOf(request.view, request.grid);
    const long bits = precisionFor(exact);
    const double nudge = std::ldexp(1.0, -32);
    int compared = 0;
    const int stride = request.grid.columns / samplesPerSide;
    DeepCounts counts;
    for (int row = stride / 2; row < request.grid.rows; row += stride)
        for (int column = stride / 2; column < request.grid.columns; column += stride) {
            const ExactEscape e = exactEscape(exact, column, row, request.maxIterations, bits);
            const ExactEscape moved =
                exactEscape(exact, column + nudge, row + nudge, request.maxIterations, bits);
            if (moved.escaped != e.escaped || moved.n != e.n)
                continue;
            ++compared;
            const DeepOutcome o = deepEscape(*reference, column, row, false, counts);
            ASSERT_EQ(o.escaped, e.escaped) << what << " at " << column << ", " << row;
            if (e.escaped) {
                ASSERT_EQ(o.n, e.n) << what << " at " << column << ", " << row;
                EXPECT_NEAR(o.r2, e.r2, 1e-9 * e.r2) << what << " at " << column << ", " << row;
            }
        }
    EXPECT_GT(compared, samplesPerSide * samplesPerSide / 2) << what;
}

TEST(DeepEngine, PublicLocationAt1e14IsExact) {
    DeepRequest request;
    request.view = mandelbrotAt("-1.759817130804847813610825010561798238243999999999999999999800",
                                "-0.012593310799749865383746631843264858450340000000000000000000",
                                "4e-14");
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
    const std::shared_ptr<const DeepReference> reference = built(request);
    ASSERT_TRUE(reference);
    ASSERT_LT(reference->first().orbit.length(), 1000); // the reference does escape
    expectExactOnSampledTexels("cusp", request, 8);
}

TEST(DeepEngine, ReferenceBuildStopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    DeepRequest request;
    request.view = mandelbrotAt("-0.75", "0.1", "1e-20");
    request.maxIterations = 100000;
    std::shared_ptr<const DeepReference> reference;
    EXPECT_EQ(DeepReference::build(request, reference, &cancel), DeepStatus::cancelled);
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
        EXPECT_EQ(DeepReference::build(request, reference), DeepStatus::tooDeep) << width;
        EXPECT_FALSE(reference);
    }
}

} // namespace
