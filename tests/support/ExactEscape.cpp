// The escape of one texel computed in MPFR at full precision: the oracle for deep views.
#include "tests/support/ExactEscape.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// An MPFR number that frees itself.
class Real {
public:
    explicit Real(long bits) { mpfr_init2(value, bits); }
    ~Real() { mpfr_clear(value); }
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

void setDecimal(mpfr_ptr to, const std::string& text) {
    if (mpfr_set_str(to, text.c_str(), 10, MPFR_RNDN) != 0)
        std::abort(); // the tests give well-formed numbers only
}

// One plane coordinate of a texel: centre - size / 2 + position * size / count.
void coordinate(mpfr_ptr out, const std::string& centre, mpfr_ptr size, double position, int count,
                long bits) {
    Real step(bits), offset(bits);
    mpfr_div_si(step.get(), size, count, MPFR_RNDN);
    mpfr_mul_d(offset.get(), step.get(), position, MPFR_RNDN);
    setDecimal(out, centre);
    mpfr_div_2ui(step.get(), size, 1, MPFR_RNDN); // half the size, exact
    mpfr_sub(out, out, step.get(), MPFR_RNDN);
    mpfr_add(out, out, offset.get(), MPFR_RNDN);
}

// Significant decimal digits of a number's mantissa as written.
long digitsOf(const std::string& text) {
    long digits = 0;
    for (char c : text) {
        if (c == 'e' || c == 'E')
            break;
        digits += c >= '0' && c <= '9';
    }
    return digits;
}

// A texel's point and the constant it iterates with.
struct Start {
    explicit Start(long bits) : x(bits), y(bits), cx(bits), cy(bits), step(bits) {}
    Real x, y, cx, cy;
    Real step; // a texel's width in the plane
};

void startOf(Start& s, const ExactView& view, double column, double row, long bits) {
    Real width(bits), height(bits);
    setDecimal(width.get(), view.viewWidth);
    mpfr_mul_si(height.get(), width.get(), view.rows, MPFR_RNDN);
    mpfr_div_si(height.get(), height.get(), view.columns, MPFR_RNDN);
    mpfr_div_si(s.step.get(), width.get(), view.columns, MPFR_RNDN);
    coordinate(s.x.get(), view.centerX, width.get(), column, view.columns, bits);
    coordinate(s.y.get(), view.centerY, height.get(), row, view.rows, bits);
    if (view.julia) {
        setDecimal(s.cx.get(), view.juliaX);
        setDecimal(s.cy.get(), view.juliaY);
    } else {
        mpfr_set(s.cx.get(), s.x.get(), MPFR_RNDN);
        mpfr_set(s.cy.get(), s.y.get(), MPFR_RNDN);
    }
}

// dz/dp of the orbit, p the texel's point: 1 at the start (the orbit starts
// at the point itself); each step d <- 2 z d, plus 1 where p is also the
// constant (the Mandelbrot set).
class Derivative {
public:
    Derivative(long bits, bool mandelbrot)
        : dx(bits), dy(bits), t(bits), u(bits), plusOne(mandelbrot) {
        mpfr_set_ui(dx.get(), 1, MPFR_RNDN);
        mpfr_set_zero(dy.get(), 1);
    }

    // Before z moves on: d <- 2 z d (+ 1).
    void step(mpfr_ptr x, mpfr_ptr y) {
        mpfr_mul(t.get(), x, dx.get(), MPFR_RNDN);
        mpfr_mul(u.get(), y, dy.get(), MPFR_RNDN);
        mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
        mpfr_mul(u.get(), x, dy.get(), MPFR_RNDN);
        mpfr_mul(dy.get(), y, dx.get(), MPFR_RNDN);
        mpfr_add(dy.get(), dy.get(), u.get(), MPFR_RNDN);
        mpfr_mul_2ui(dx.get(), t.get(), 1, MPFR_RNDN);
        mpfr_mul_2ui(dy.get(), dy.get(), 1, MPFR_RNDN);
        if (plusOne)
            mpfr_add_ui(dx.get(), dx.get(), 1, MPFR_RNDN);
    }

    // |d| into `out`.
    void size(mpfr_ptr out) { mpfr_hypot(out, dx.get(), dy.get(), MPFR_RNDN); }

private:
    Real dx, dy, t, u;
    bool plusOne;
};

// Iterates from `s` by the evaluator's counting rules, moving `derivative`
// along when there is one; leaves the last iterate's |z|^2 in r2.
ExactEscape iterate(Start& s, long long maxIterations, long bits, int bailout,
                    Derivative* derivative, Real& r2) {
    Real x2(bits), y2(bits), xy(bits);
    mpfr_ptr x = s.x.get(), y = s.y.get();
    for (long long n = 1;; ++n) {
        if (derivative)
            derivative->step(x, y);
        mpfr_sqr(x2.get(), x, MPFR_RNDN);
        mpfr_sqr(y2.get(), y, MPFR_RNDN);
        mpfr_mul(xy.get(), x, y, MPFR_RNDN);
        mpfr_sub(x, x2.get(), y2.get(), MPFR_RNDN);
        mpfr_add(x, x, s.cx.get(), MPFR_RNDN);
        mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
        mpfr_add(y, xy.get(), s.cy.get(), MPFR_RNDN);
        mpfr_sqr(x2.get(), x, MPFR_RNDN);
        mpfr_sqr(y2.get(), y, MPFR_RNDN);
        mpfr_add(r2.get(), x2.get(), y2.get(), MPFR_RNDN);
        if (n > maxIterations)
            return ExactEscape{false, n, mpfr_get_d(r2.get(), MPFR_RNDN)};
        if (mpfr_cmp_si(r2.get(), bailout) >= 0)
            return ExactEscape{true, n, mpfr_get_d(r2.get(), MPFR_RNDN)};
    }
}

} // namespace

ExactEscape exactEscape(const ExactView& view, double column, double row, long long maxIterations,
                        long bits, int bailout) {
    Start s(bits);
    startOf(s, view, column, row, bits);
    Real r2(bits);
    return iterate(s, maxIterations, bits, bailout, nullptr, r2);
}

double exactDistance(const ExactView& view, double column, double row, long long maxIterations,
                     long bits, int bailout) {
    Start s(bits);
    startOf(s, view, column, row, bits);
    Derivative derivative(bits, !view.julia);
    Real r2(bits);
    if (!iterate(s, maxIterations, bits, bailout, &derivative, r2).escaped)
        return HUGE_VAL;
    // ln(r2) sqrt(r2) is 2 |z| ln|z|; the derivative in texels is |d| times
    // a texel's width.
    Real estimate(bits), t(bits);
    mpfr_log(estimate.get(), r2.get(), MPFR_RNDN);
    mpfr_sqrt(t.get(), r2.get(), MPFR_RNDN);
    mpfr_mul(estimate.get(), estimate.get(), t.get(), MPFR_RNDN);
    derivative.size(t.get());
    mpfr_mul(t.get(), t.get(), s.step.get(), MPFR_RNDN);
    mpfr_div(estimate.get(), estimate.get(), t.get(), MPFR_RNDN);
    return mpfr_get_d(estimate.get(), MPFR_RNDN);
}

long precisionFor(const ExactView& view) {
    Real width(64);
    setDecimal(width.get(), view.viewWidth);
    const long texelBits =
        1 - mpfr_get_exp(width.get()) + static_cast<long>(std::ceil(std::log2(view.columns)));
    // log2(10) bits for each given digit of the centre (and of a Julia
    // set's constant).
    long digits = std::max(digitsOf(view.centerX), digitsOf(view.centerY));
    if (view.julia)
        digits = std::max({digits, digitsOf(view.juliaX), digitsOf(view.juliaY)});
    const long centreBits = static_cast<long>(std::ceil(3.33 * static_cast<double>(digits)));
    // A Julia orbit that passes near the critical point 0 squares its
    // offset from the centre's orbit there: the texel's digits double.
    const long offsetBits = view.julia ? 2 * texelBits : texelBits;
    return std::max(offsetBits, centreBits) + 64;
}
