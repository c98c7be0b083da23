// Deep texels held to the MPFR oracle: the comparison every test of the deep engine shares.
#include "tests/support/DeepOracle.h"

#include "fractal/numbers/MpfrNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Far more digits than the engine keeps of a texel's width (53 bits) or the
// conditioning test resolves (2^-32 of a texel).
constexpr int widthDigits = 40;

// The zoom fixes the view's height at 4 / zoom, and the grid's shape turns that into a width: zoom
// 2 on 1600 x 800 texels gives 4 / 2 * 1600 / 800 = 4. The work is done in 256 bits because a deep
// zoom may lie outside the range of a double.
std::string widthFromZoom(const DeepRequest& request) {
    MpfrNumber zoom(256), width(256);
    zoom.set(request.view.zoom);
    mpfr_ui_div(width.get(), 4, zoom.get(), MPFR_RNDN);
    mpfr_mul_si(width.get(), width.get(), request.grid.columns, MPFR_RNDN);
    mpfr_div_si(width.get(), width.get(), request.grid.rows, MPFR_RNDN);
    char text[96];
    mpfr_snprintf(text, sizeof text, "%.*Re", widthDigits, width.get());
    return text;
}

std::string describe(const ExactEscape& e) {
    std::ostringstream s;
    if (e.escaped)
        s << "escapes at " << e.n << " (r2 " << e.r2 << ")";
    else
        s << "inside";
    return s.str();
}

std::string describe(const DeepOutcome& o) { return describe(ExactEscape{o.escaped, o.n, o.r2}); }

// The step count matters only for texels that escape; for two inside ones n is ignored.
bool sameFate(const DeepOutcome& o, const ExactEscape& e) {
    return o.escaped == e.escaped && (!e.escaped || o.n == e.n);
}

} // namespace

// A zoom, where given, takes precedence over the view's own width.
ExactView exactViewOf(const DeepRequest& request) {
    const PreciseView& v = request.view;
    const std::string width = v.zoom.empty() ? v.viewWidth : widthFromZoom(request);
    return ExactView{v.centerX,         v.centerY,   width,    request.grid.columns,
                     request.grid.rows, v.juliaMode, v.juliaX, v.juliaY};
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result may
// therefore be null after a failure, and callers must check it.
std::shared_ptr<const DeepReference> builtReference(const DeepRequest& request) {
    std::shared_ptr<const DeepReference> reference;
    EXPECT_EQ(DeepReference::build(request, reference), Preparation::ready);
    return reference;
}

// One more iteration roughly squares r2, which doubles its logarithm and cancels the added log 2.
// So n = 10 with r2 = 1e4 and n = 11 with r2 = 1e8 both give about 5.545. r2 must be above 1.
double smoothValue(long long n, double r2) {
    return static_cast<double>(n) * std::log(2.0) - std::log(std::log10(r2));
}

// Takes the middle of each of perSide x perSide equal cells, row by row, rounded down to a whole
// texel: 1024 columns with perSide 4 give 128, 384, 640 and 896. More samples than texels on a
// side repeat some.
std::vector<TexelPosition> sampledTexels(GridSize grid, int perSide) {
    std::vector<TexelPosition> texels;
    for (int j = 0; j < perSide; ++j)
        for (int i = 0; i < perSide; ++i)
            texels.push_back(TexelPosition{std::floor((i + 0.5) * grid.columns / perSide),
                                           std::floor((j + 0.5) * grid.rows / perSide)});
    return texels;
}

// Each sample ends as agreed, excused or a test failure, so agreed plus excused falls short of
// sampled by the number of mismatches.
OracleTally expectOracleCounts(const std::string& what, const DeepReference& reference,
                               const ExactView& exact, long bits,
                               const std::vector<TexelPosition>& texels) {
    const long long limit = reference.maxIterations();
    const int bailout = reference.bailout();
    OracleTally tally;
    for (const TexelPosition& t : texels) {
        ++tally.sampled;
        // For an escaped texel the oracle need run only to the engine's count: escaping earlier,
        // or not by then, is already a mismatch.
        const DeepOutcome o = deepEscape(reference, t.column, t.row, false, tally.counts);
        const ExactEscape e =
            exactEscape(exact, t.column, t.row, o.escaped ? o.n : limit, bits, bailout);
        std::ostringstream where;
        where << what << " at texel (" << t.column << ", " << t.row << ")";
        if (sameFate(o, e)) {
            ++tally.agreed;
            tally.inside += !e.escaped;
            if (e.escaped) {
                // The counts are equal here, so only r2 can differ; 0.02 allows its logarithm to
                // be off by about 2 %.
                EXPECT_NEAR(smoothValue(o.n, o.r2), smoothValue(e.n, e.r2), 0.02) << where.str();
            }
            continue;
        }
        // The first run may have stopped at the engine's count, so the oracle's real answer needs
        // the full limit.
        const ExactEscape full = exactEscape(exact, t.column, t.row, limit, bits, bailout);
        const double nudge = std::ldexp(1.0, -32);
        const ExactEscape moved =
            exactEscape(exact, t.column + nudge, t.row + nudge, limit, bits, bailout);
        // If moving by 2^-32 of a texel changes the oracle's own answer, the point is too
        // sensitive to judge the engine by.
        if (moved.escaped != full.escaped || moved.n != full.n) {
            ++tally.excused;
            continue;
        }
        ADD_FAILURE() << where.str() << ": the oracle " << describe(full) << ", the engine "
                      << describe(o);
    }
    return tally;
}

// Returns how many texels were really compared, since inside and mismatched ones are skipped and a
// caller could otherwise pass on none.
int expectOracleDistances(const std::string& what, const DeepReference& reference,
                          const ExactView& exact, long bits,
                          const std::vector<TexelPosition>& texels) {
    int compared = 0;
    for (const TexelPosition& t : texels) {
        DeepCounts counts;
        const DeepOutcome o = deepEscape(reference, t.column, t.row, true, counts);
        if (!o.escaped)
            continue;
        const ExactEscape e = exactEscape(exact, t.column, t.row, o.n, bits, reference.bailout());
        if (!sameFate(o, e))
            continue; // the counts are the other comparison's business
        const double distance =
            exactDistance(exact, t.column, t.row, o.n, bits, reference.bailout());
        // The tolerance is relative, one part in a million, because distances shrink with the
        // view.
        EXPECT_NEAR(o.distance, distance, 1e-6 * distance)
            << what << " at texel (" << t.column << ", " << t.row << ")";
        ++compared;
    }
    return compared;
}

// Builds the reference and chooses the oracle's precision from the view itself. Without a
// reference it returns an empty tally, which counts no texel as sampled.
OracleTally expectOracleCounts(const std::string& what, const DeepRequest& request,
                               const std::vector<TexelPosition>& texels) {
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    if (!reference)
        return OracleTally();
    const ExactView exact = exactViewOf(request);
    return expectOracleCounts(what, *reference, exact, precisionFor(exact), texels);
}
