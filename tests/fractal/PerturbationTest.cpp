// Deep texels by perturbation against the MPFR oracle: every well-conditioned sampled texel exact.
#include "fractal/Location.h"
#include "fractal/Perturbation.h"
#include "tests/support/ExactEscape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DeepCase {
    const char* what;
    ExactView view;
    long long limit;
};

// Perturbation's offsets for texel (column, row): the step in double, the
// centre texel at offset 0 as the oracle places it.
void expectExactOnSampledTexels(const DeepCase& c, int samplesPerSide) {
    const long bits = precisionFor(c.view);
    ReferenceOrbit orbit;
    ASSERT_TRUE(computeReferenceOrbit(c.view.centerX, c.view.centerY, bits, c.limit, 4, orbit));
    const double width = std::stod(c.view.viewWidth);
    const double stepX = width / c.view.columns;
    const double stepY = width * c.view.rows / c.view.columns / c.view.rows;
    const double nudge = std::ldexp(1.0, -32);
    int compared = 0;
    const int stride = c.view.columns / samplesPerSide;
    for (int row = stride / 2; row < c.view.rows; row += stride)
        for (int column = stride / 2; column < c.view.columns; column += stride) {
            const ExactEscape exact = exactEscape(c.view, column, row, c.limit, bits);
            const ExactEscape moved = exactEscape(c.view, column + nudge, row + nudge, c.limit, bits);
            if (moved.escaped != exact.escaped || moved.n != exact.n)
                continue;
            ++compared;
            const double dcx = (column - c.view.columns / 2) * stepX;
            const double dcy = (row - c.view.rows / 2) * stepY;
            const EscapeOutcome o = perturbedEscape(orbit, dcx, dcy, c.limit, 4);
            ASSERT_EQ(o.escaped, exact.escaped) << c.what << " at " << column << ", " << row;
            if (exact.escaped) {
                ASSERT_EQ(o.n, exact.n) << c.what << " at " << column << ", " << row;
            }
        }
    EXPECT_GT(compared, samplesPerSide * samplesPerSide / 2) << c.what;
}

TEST(Perturbation, PublicLocationAt1e14IsExact) {
    // The 1e14 benchmark location: the image height spans 4 / 1e14.
    const DeepCase c{"1e14",
                     ExactView{"-1.759817130804847813610825010561798238243999999999999999999800",
                               "-0.012593310799749865383746631843264858450340000000000000000000",
                               "4e-14", 64, 64, false, "0", "0"},
                     4036};
    expectExactOnSampledTexels(c, 8);
}

TEST(Perturbation, TexelsOutlivingAnEscapedReferenceStayExact) {
    // The centre lies just right of the cusp and escapes after some hundred
    // iterations; texels left of it stay inside and go on only by rebasing
    // (here either rule carries them: |Z + z| < |z| as the reference grows,
    // or the end of the reference). Without both, they go wrong.
    const DeepCase c{"cusp", ExactView{"0.2501", "0", "0.001", 64, 64, false, "0", "0"}, 2000};
    ReferenceOrbit orbit;
    ASSERT_TRUE(computeReferenceOrbit("0.2501", "0", 128, c.limit, 4, orbit));
    ASSERT_LT(orbit.length(), 1000); // the reference does escape
    expectExactOnSampledTexels(c, 8);
}

TEST(Perturbation, ReferenceOrbitStopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    ReferenceOrbit orbit;
    EXPECT_FALSE(computeReferenceOrbit("-0.75", "0.1", 128, 100000, 4, orbit, &cancel));
    EXPECT_EQ(orbit.length(), 0);
}

} // namespace
