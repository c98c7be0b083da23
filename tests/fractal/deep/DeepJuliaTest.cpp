// Deep Julia views against the MPFR oracle: texels that leave the centre's orbit for the critical orbit.
#include "fractal/deep/DeepEscape.h"
#include "tests/support/DeepCentres.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"

#include <gtest/gtest.h>

namespace {

const DecimalPoint dendrite{"0", "1"};                                // K = i: no interior
const DecimalPoint rabbit{"-0.122561166876654", "0.744861766619744"}; // K of period 3

// Bits for the centres: a few dozen digits beyond the narrowest width.
constexpr long centreBits = 1250;

TEST(DeepJulia, ViewsOnTheJuliaSetAreExact) {
    // sqrt(-i) maps onto 0 in one step: the centre's orbit meets the critical
    // point, every texel's difference is squared there, and the texels go on
    // by the critical orbit. The rabbit's fixed point has the set's spirals
    // about it, with interior texels among them.
    const DecimalPoint throughZero = juliaPreimage(DecimalPoint{"0", "0"}, dendrite, centreBits);
    const DecimalPoint rabbitFixed = juliaRepeller(rabbit, centreBits);
    const struct {
        const char* what;
        DeepRequest request;
        bool withInterior;
    } cases[] = {
        {"dendrite through 0 at 1e-100", juliaRequest(dendrite, throughZero, "1e-100"), false},
        {"dendrite through 0 at 1e-330", juliaRequest(dendrite, throughZero, "1e-330"), false},
        {"rabbit's fixed point at 1e-100", juliaRequest(rabbit, rabbitFixed, "1e-100"), true},
        {"rabbit's fixed point at 1e-330", juliaRequest(rabbit, rabbitFixed, "1e-330"), true},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<const DeepReference> reference = builtReference(c.request);
        ASSERT_TRUE(reference) << c.what;
        const ExactView exact = exactViewOf(c.request);
        const OracleTally tally = expectOracleCounts(c.what, *reference, exact, precisionFor(exact),
                                                     sampledTexels(c.request.grid, 6));
        EXPECT_LE(tally.excused, tally.sampled / 2) << c.what;
        EXPECT_EQ(tally.inside > 0, c.withInterior) << c.what;
        EXPECT_LT(tally.inside, tally.sampled / 2) << c.what;
        expectOracleDistances(c.what, *reference, exact, precisionFor(exact),
                              sampledTexels(c.request.grid, 3));
    }
}

// A centre 1e-400 from the critical point: the centre's own orbit moves on
// to i + 1e-800, and the texels, 1e-420 apart, differ from it by about
// 1e-821 after that step. The reference must keep the centre's square,
// 1e-800, to the texels' digits.
TEST(DeepJulia, CentreBesideTheCriticalPointKeepsItsSquare) {
    const DeepRequest request = juliaRequest(dendrite, DecimalPoint{"1e-400", "0"}, "1e-420");
    const OracleTally tally = expectOracleCounts("1e-400 beside the critical point", request,
                                                 sampledTexels(request.grid, 4));
    EXPECT_LE(tally.excused, tally.sampled / 2);
}

} // namespace
