// A texel's colouring data computed in MPFR at full precision: the oracle for the engines'
// TexelData.
#include "tests/support/ExactTexelData.h"

#include "fractal/colouring/TexelData.h"
#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

void setDecimal(MpfrNumber& to, const std::string& text) {
    if (!to.set(text))
        std::abort(); // the tests give well-formed numbers only
}

// Enough digits that the text reads back as the same binary number.
std::string decimal(const MpfrNumber& value) {
    const long digits = value.bits() * 30103 / 100000 + 3;
    std::vector<char> text(static_cast<std::size_t>(digits) + 32);
    mpfr_snprintf(text.data(), text.size(), "%.*Re", static_cast<int>(digits), value.get());
    return text.data();
}

// centre - size / 2 + position * size / count, as ExactEscape places a texel.
std::string coordinate(const std::string& centre, const MpfrNumber& size, double position,
                       int count, long bits) {
    MpfrNumber out(bits), t(bits);
    setDecimal(out, centre);
    mpfr_div_2ui(t.get(), size.get(), 1, MPFR_RNDN);
    mpfr_sub(out.get(), out.get(), t.get(), MPFR_RNDN);
    mpfr_div_si(t.get(), size.get(), count, MPFR_RNDN);
    mpfr_mul_d(t.get(), t.get(), position, MPFR_RNDN);
    mpfr_add(out.get(), out.get(), t.get(), MPFR_RNDN);
    return decimal(out);
}

struct Complex {
    explicit Complex(long bits) : re(bits), im(bits) {}
    MpfrNumber re, im;
};

} // namespace

ExactStart exactStartOf(const ExactView& view, double column, double row, long bits) {
    MpfrNumber width(bits), height(bits), step(bits);
    setDecimal(width, view.viewWidth);
    mpfr_mul_si(height.get(), width.get(), view.rows, MPFR_RNDN);
    mpfr_div_si(height.get(), height.get(), view.columns, MPFR_RNDN);
    mpfr_div_si(step.get(), width.get(), view.columns, MPFR_RNDN);
    ExactStart s;
    s.x = coordinate(view.centerX, width, column, view.columns, bits);
    s.y = coordinate(view.centerY, height, row, view.rows, bits);
    s.julia = view.julia;
    s.cx = view.julia ? view.juliaX : s.x;
    s.cy = view.julia ? view.juliaY : s.y;
    s.texelWidth = decimal(step);
    return s;
}

ExactStart exactStartOf(double x, double y, bool julia, double cx, double cy, double texelWidth) {
    ExactStart s;
    s.x = exactDecimal(x);
    s.y = exactDecimal(y);
    s.julia = julia;
    s.cx = exactDecimal(julia ? cx : x);
    s.cy = exactDecimal(julia ? cy : y);
    s.texelWidth = exactDecimal(texelWidth);
    return s;
}

ExactTexelData exactTexelData(const ExactStart& start, long long maxIterations, long bits,
                              int bailout) {
    Complex z(bits), c(bits), d(bits), t(bits);
    MpfrNumber r2(bits), a(bits), b(bits);
    setDecimal(z.re, start.x);
    setDecimal(z.im, start.y);
    setDecimal(c.re, start.cx);
    setDecimal(c.im, start.cy);
    // dz/dz_0 (Julia) or dz/dc (Mandelbrot, where z_0 = c): 1 at the start.
    mpfr_set_ui(d.re.get(), 1, MPFR_RNDN);
    mpfr_set_zero(d.im.get(), 1);

    ExactTexelData out;
    MpfrNumber large2(bits);
    mpfr_set_d(large2.get(), largeRadius, MPFR_RNDN);
    mpfr_sqr(large2.get(), large2.get(), MPFR_RNDN);
    long long n = 0;
    for (;;) {
        ++n;
        // d <- 2 z d (+ 1), before z moves on.
        mpfr_mul(a.get(), z.re.get(), d.re.get(), MPFR_RNDN);
        mpfr_mul(b.get(), z.im.get(), d.im.get(), MPFR_RNDN);
        mpfr_sub(t.re.get(), a.get(), b.get(), MPFR_RNDN);
        mpfr_mul(a.get(), z.re.get(), d.im.get(), MPFR_RNDN);
        mpfr_mul(b.get(), z.im.get(), d.re.get(), MPFR_RNDN);
        mpfr_add(t.im.get(), a.get(), b.get(), MPFR_RNDN);
        mpfr_mul_2ui(d.re.get(), t.re.get(), 1, MPFR_RNDN);
        mpfr_mul_2ui(d.im.get(), t.im.get(), 1, MPFR_RNDN);
        if (!start.julia)
            mpfr_add_ui(d.re.get(), d.re.get(), 1, MPFR_RNDN);
        // z <- z^2 + c.
        mpfr_sqr(a.get(), z.re.get(), MPFR_RNDN);
        mpfr_sqr(b.get(), z.im.get(), MPFR_RNDN);
        mpfr_mul(t.im.get(), z.re.get(), z.im.get(), MPFR_RNDN);
        mpfr_sub(z.re.get(), a.get(), b.get(), MPFR_RNDN);
        mpfr_add(z.re.get(), z.re.get(), c.re.get(), MPFR_RNDN);
        mpfr_mul_2ui(z.im.get(), t.im.get(), 1, MPFR_RNDN);
        mpfr_add(z.im.get(), z.im.get(), c.im.get(), MPFR_RNDN);
        mpfr_sqr(a.get(), z.re.get(), MPFR_RNDN);
        mpfr_sqr(b.get(), z.im.get(), MPFR_RNDN);
        mpfr_add(r2.get(), a.get(), b.get(), MPFR_RNDN);
        if (!out.escaped) {
            if (n > maxIterations) {
                out.count = n;
                return out;
            }
            if (mpfr_cmp_si(r2.get(), bailout) >= 0) {
                out.escaped = true;
                out.bailoutCount = n;
            }
        }
        if (out.escaped && mpfr_cmp(r2.get(), large2.get()) > 0)
            break;
    }
    out.count = n;

    // ln|z| and the fraction 1 - log2(ln|z| / ln R).
    MpfrNumber lnZ(bits), lnR(bits), v(bits);
    mpfr_log(lnZ.get(), r2.get(), MPFR_RNDN);
    mpfr_div_2ui(lnZ.get(), lnZ.get(), 1, MPFR_RNDN);
    mpfr_set_d(lnR.get(), largeRadius, MPFR_RNDN);
    mpfr_log(lnR.get(), lnR.get(), MPFR_RNDN);
    mpfr_div(v.get(), lnZ.get(), lnR.get(), MPFR_RNDN);
    mpfr_log2(v.get(), v.get(), MPFR_RNDN);
    mpfr_ui_sub(v.get(), 1, v.get(), MPFR_RNDN);
    out.fraction = mpfr_get_d(v.get(), MPFR_RNDN);

    // 2 |z| ln|z| / (|d| times a texel's width).
    MpfrNumber size(bits), texel(bits);
    setDecimal(texel, start.texelWidth);
    mpfr_sqrt(v.get(), r2.get(), MPFR_RNDN);
    mpfr_mul(v.get(), v.get(), lnZ.get(), MPFR_RNDN);
    mpfr_mul_2ui(v.get(), v.get(), 1, MPFR_RNDN);
    mpfr_hypot(size.get(), d.re.get(), d.im.get(), MPFR_RNDN);
    mpfr_mul(size.get(), size.get(), texel.get(), MPFR_RNDN);
    mpfr_div(v.get(), v.get(), size.get(), MPFR_RNDN);
    out.distance = mpfr_get_d(v.get(), MPFR_RNDN);

    // z / d points as z conj(d) does.
    mpfr_mul(a.get(), z.re.get(), d.re.get(), MPFR_RNDN);
    mpfr_mul(b.get(), z.im.get(), d.im.get(), MPFR_RNDN);
    mpfr_add(t.re.get(), a.get(), b.get(), MPFR_RNDN);
    mpfr_mul(a.get(), z.im.get(), d.re.get(), MPFR_RNDN);
    mpfr_mul(b.get(), z.re.get(), d.im.get(), MPFR_RNDN);
    mpfr_sub(t.im.get(), a.get(), b.get(), MPFR_RNDN);
    mpfr_hypot(size.get(), t.re.get(), t.im.get(), MPFR_RNDN);
    mpfr_div(t.re.get(), t.re.get(), size.get(), MPFR_RNDN);
    mpfr_div(t.im.get(), t.im.get(), size.get(), MPFR_RNDN);
    out.directionX = mpfr_get_d(t.re.get(), MPFR_RNDN);
    out.directionY = mpfr_get_d(t.im.get(), MPFR_RNDN);

    // arg z / 2 pi, moved into [0, 1).
    MpfrNumber pi(bits);
    mpfr_atan2(v.get(), z.im.get(), z.re.get(), MPFR_RNDN);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_div(v.get(), v.get(), pi.get(), MPFR_RNDN);
    mpfr_div_2ui(v.get(), v.get(), 1, MPFR_RNDN);
    if (mpfr_sgn(v.get()) < 0)
        mpfr_add_ui(v.get(), v.get(), 1, MPFR_RNDN);
    out.phase = mpfr_get_d(v.get(), MPFR_RNDN);
    return out;
}

std::vector<ExactTexelData> exactTexelData(const std::vector<ExactStart>& starts,
                                           long long maxIterations, long bits, int bailout) {
    std::vector<ExactTexelData> out(starts.size());
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t first = 0; first < starts.size(); first += threads) {
        std::vector<std::future<void>> running;
        for (std::size_t i = first; i < std::min(starts.size(), first + threads); ++i)
            running.push_back(std::async(std::launch::async, [&, i] {
                const MpfrThreadCaches caches; // pi's, among others
                out[i] = exactTexelData(starts[i], maxIterations, bits, bailout);
            }));
        for (std::future<void>& f : running)
            f.get();
    }
    return out;
}

namespace {

// The tolerances. The engines hand the fraction, the estimate's two parts
// and the phase over as floats, and take the fraction's logarithms in
// floats too: a few parts in 1e-8 each, about 1e-7 on the fraction. Their
// doubles add rounding of their own: the perturbation's steps round the
// texel's difference from the reference at every iteration, which acts as
// if the texel stood displaced by some delta, measured at up to 1e-11 of a
// texel over a million iterations at 5e227 (and 4e-15 from rounding the
// texel's width to a double, at the grid's edge). A displacement delta
// moves the continuous count by |grad mu| delta = 2 delta / (ln 2 DE), with
// DE in texels, and the estimate, its direction and the phase by a few
// delta / DE of themselves. Texels at least minimumDistance from the
// boundary keep all of that below 1e-6 even for a displacement of 3e-10
// texels, thirty times the one measured. Over every texel these tests
// compare, the largest differences measured were 1.1e-7 on the continuous
// count, 8e-8 relative on the estimate, 4e-8 on its direction and 3e-8
// turns on the phase: the tolerances leave ten times that.
constexpr double minimumDistance = 1e-3;
constexpr double continuousTolerance = 1e-6; // absolute, in iterations
constexpr double distanceTolerance = 1e-6;   // relative
constexpr double directionTolerance = 1e-6;  // between unit vectors
constexpr double phaseTolerance = 1e-6;      // in turns, around the circle

} // namespace

bool exactCompares(const ExactTexelData& want) {
    return !want.escaped || want.distance >= minimumDistance;
}

void expectLikeExact(const std::string& where, const TexelData& got, const ExactTexelData& want,
                     Needs needs) {
    if (!want.escaped) {
        EXPECT_EQ(got.count, insideCount) << where << ": the oracle says inside";
        EXPECT_EQ(got.fraction, 0.0f) << where;
        EXPECT_EQ(got.deX, 0.0f) << where;
        EXPECT_EQ(got.deY, 0.0f) << where;
        EXPECT_EQ(got.phase, 0.0f) << where;
        return;
    }
    ASSERT_FALSE(got.inside()) << where << ": the oracle escapes at " << want.count;
    if ((needs & needsContinuous) != 0) {
        // Within the tolerance of a whole count the two may stand on either
        // side of it; the continuous count is what must agree.
        const bool nearWhole =
            want.fraction < continuousTolerance || want.fraction > 1.0 - continuousTolerance;
        if (!nearWhole) {
            EXPECT_EQ(static_cast<long long>(got.count), want.count) << where;
        }
        EXPECT_NEAR(got.continuous(), want.continuous(), continuousTolerance) << where;
        EXPECT_GE(got.fraction, 0.0f) << where;
        EXPECT_LT(got.fraction, 1.0f) << where;
    } else {
        EXPECT_EQ(static_cast<long long>(got.count), want.count) << where;
        EXPECT_EQ(got.fraction, 0.0f) << where << ": not asked for";
    }
    if ((needs & needsDerivative) != 0) {
        const double de = std::hypot(static_cast<double>(got.deX), static_cast<double>(got.deY));
        EXPECT_NEAR(de, want.distance, distanceTolerance * want.distance) << where;
        if (de > 0.0) {
            const double ux = got.deX / de, uy = got.deY / de;
            EXPECT_LT(std::hypot(ux - want.directionX, uy - want.directionY), directionTolerance)
                << where << ": along (" << ux << ", " << uy << "), the oracle's ("
                << want.directionX << ", " << want.directionY << ")";
        }
    } else {
        EXPECT_EQ(got.deX, 0.0f) << where << ": not asked for";
        EXPECT_EQ(got.deY, 0.0f) << where << ": not asked for";
    }
    if ((needs & needsPhase) != 0) {
        const double turns = std::fabs(got.phase - want.phase);
        EXPECT_LT(std::min(turns, 1.0 - turns), phaseTolerance)
            << where << ": phase " << got.phase << ", the oracle's " << want.phase;
        EXPECT_GE(got.phase, 0.0f) << where;
        EXPECT_LT(got.phase, 1.0f) << where;
    } else {
        EXPECT_EQ(got.phase, 0.0f) << where << ": not asked for";
    }
}
