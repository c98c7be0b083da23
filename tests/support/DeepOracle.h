// Deep texels held to the MPFR oracle: the comparison every test of the deep engine shares.
#pragma once

#include "fractal/deep/DeepEscape.h"
#include "tests/support/ExactEscape.h"

#include <memory>
#include <string>
#include <vector>

// The oracle's view of a request: the same centre and grid, the width as
// decimal text (4 / zoom * columns / rows where the request gives a zoom).
ExactView exactViewOf(const DeepRequest& request);

// The reference of a request that must build.
std::shared_ptr<const DeepReference> builtReference(const DeepRequest& request);

// Mode 3's smoothed count before it becomes a palette index:
// n ln 2 - ln(log10 r2), which is -ln(log10(r2) / 2^n) without the overflow.
double smoothValue(long long n, double r2);

struct TexelPosition {
    double column, row;
};

// perSide x perSide texels spread evenly over the grid, each in the middle
// of its share.
std::vector<TexelPosition> sampledTexels(GridSize grid, int perSide);

// What the comparison of a set of texels came to.
struct OracleTally {
    int sampled = 0;
    int agreed = 0;    // same fate and count as the oracle
    int excused = 0;   // disagreed, but the oracle's own count moves with a 2^-32 texel nudge
    int inside = 0;    // agreed, and inside
    DeepCounts counts; // the engine's iterations over the sampled texels
};

// The engine's outcome of each texel against the oracle's, with `bits` of
// precision for the oracle: every well-conditioned texel (whose exact count
// stays put when it moves by 2^-32 of a texel in both directions) must be
// inside or outside as the oracle says, escape at the oracle's count, and
// give a smoothed count (mode 3) within 0.02 of the oracle's. Failures name
// `what`, the texel, and both outcomes.
//
// The oracle is asked for no more iterations than the engine claims: where
// the engine says n, the first n iterations settle the comparison, and a
// texel whose count agrees needs no conditioning test.
OracleTally expectOracleCounts(const std::string& what, const DeepReference& reference,
                               const ExactView& exact, long bits,
                               const std::vector<TexelPosition>& texels);

// The same for the reference the request builds (it must build), against
// the oracle at the precision its view needs.
OracleTally expectOracleCounts(const std::string& what, const DeepRequest& request,
                               const std::vector<TexelPosition>& texels);

// The engine's distance estimate (colour mode 7) of each texel that escapes
// at the oracle's count, against the estimate from the exact derivative:
// within a millionth of it. Returns the texels compared.
int expectOracleDistances(const std::string& what, const DeepReference& reference,
                          const ExactView& exact, long bits,
                          const std::vector<TexelPosition>& texels);
