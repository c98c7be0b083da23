// Deep views beyond the double range (widths below 1e-308) against the MPFR oracle.
#include "fractal/deep/DeepEscape.h"
#include "tests/support/DeepCentres.h"
#include "tests/support/DeepOracle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

DeepRequest mandelbrotRequest(const DecimalPoint& centre, long long limit) {
    DeepRequest request;
    request.view.centerX = centre.x;
    request.view.centerY = centre.y;
    request.maxIterations = limit;
    request.grid = GridSize{64, 64};
    return request;
}

void expectExact(const std::string& what, const DeepRequest& request, int perSide) {
    const OracleTally tally =
        expectOracleCounts(what, request, sampledTexels(request.grid, perSide));
    EXPECT_LE(tally.excused, tally.sampled / 2) << what;
}

// The Misiurewicz point i has the same spirals at every scale; its texels'
// differences start below 1e-350 and stay in extended range for a hundred
// steps and more before doubles can hold them. The grid is not square, and
// its zoom sets the height.
TEST(DeepExtendedRange, TexelsBelowTheDoubleRangeAreExact) {
    DeepRequest request = mandelbrotRequest(DecimalPoint{"0", "1"}, 10000);
    request.view.viewWidth.clear();
    request.view.zoom = "4e350";
    request.grid = GridSize{64, 40};
    expectExact("i at zoom 4e350", request, 6);
    // On the centre's row and column one part of the texel's offset is 0:
    // the other part, far below the double range, must keep its digits when
    // both are put over one scale.
    std::vector<TexelPosition> onTheAxes;
    for (const double along : {4.0, 12.0, 44.0, 60.0})
        onTheAxes.push_back(TexelPosition{along, 20.0});
    for (const double along : {4.0, 12.0, 28.0, 36.0})
        onTheAxes.push_back(TexelPosition{32.0, along});
    const OracleTally tally =
        expectOracleCounts("i at zoom 4e350, on the axes", request, onTheAxes);
    EXPECT_LE(tally.excused, tally.sampled / 2);
}

// A minibrot of period 797 some 1e-300 from i, about 1e-600 across: its
// nucleus, given to 2800 bits, has an orbit that returns below 2^-1000 at
// multiples of 797, where the reference itself leaves the double range.
TEST(DeepExtendedRange, ReferencePassingBelowTheDoubleRangeStaysExact) {
    const long bits = 2800;
    const DecimalPoint start = shifted(DecimalPoint{"0", "1"}, "1e-300", "1e-300", bits);
    const DecimalPoint nucleus = mandelbrotNucleus(start, 797, bits);
    DeepRequest request = mandelbrotRequest(nucleus, 20000);
    request.view.viewWidth = "1e-400";
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);
    EXPECT_FALSE(reference->first().orbit.tiny.empty());
    expectExact("minibrot of period 797 at 1e-400", request, 6);
}

} // namespace
