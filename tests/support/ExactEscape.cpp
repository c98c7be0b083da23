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

} // namespace

ExactEscape exactEscape(const ExactView& view, double column, double row, long long maxIterations,
                        long bits, int bailout) {
    Real width(bits), height(bits);
    setDecimal(width.get(), view.viewWidth);
    mpfr_mul_si(height.get(), width.get(), view.rows, MPFR_RNDN);
    mpfr_div_si(height.get(), height.get(), view.columns, MPFR_RNDN);

    Real x(bits), y(bits), cx(bits), cy(bits);
    coordinate(x.get(), view.centerX, width.get(), column, view.columns, bits);
    coordinate(y.get(), view.centerY, height.get(), row, view.rows, bits);
    if (view.julia) {
        setDecimal(cx.get(), view.juliaX);
        setDecimal(cy.get(), view.juliaY);
    } else {
        mpfr_set(cx.get(), x.get(), MPFR_RNDN);
        mpfr_set(cy.get(), y.get(), MPFR_RNDN);
    }

    Real x2(bits), y2(bits), xy(bits), r2(bits);
    for (long long n = 1;; ++n) {
        mpfr_sqr(x2.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(y2.get(), y.get(), MPFR_RNDN);
        mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
        mpfr_sub(x.get(), x2.get(), y2.get(), MPFR_RNDN);
        mpfr_add(x.get(), x.get(), cx.get(), MPFR_RNDN);
        mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
        mpfr_add(y.get(), xy.get(), cy.get(), MPFR_RNDN);
        mpfr_sqr(x2.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(y2.get(), y.get(), MPFR_RNDN);
        mpfr_add(r2.get(), x2.get(), y2.get(), MPFR_RNDN);
        if (n > maxIterations)
            return ExactEscape{false, n, mpfr_get_d(r2.get(), MPFR_RNDN)};
        if (mpfr_cmp_si(r2.get(), bailout) >= 0)
            return ExactEscape{true, n, mpfr_get_d(r2.get(), MPFR_RNDN)};
    }
}

long precisionFor(const ExactView& view) {
    Real width(64);
    setDecimal(width.get(), view.viewWidth);
    const long texelBits =
        1 - mpfr_get_exp(width.get()) + static_cast<long>(std::ceil(std::log2(view.columns)));
    // log2(10) bits for each given digit of the centre.
    const long centreBits = static_cast<long>(
        std::ceil(3.33 * static_cast<double>(std::max(digitsOf(view.centerX), digitsOf(view.centerY)))));
    return std::max(texelBits, centreBits) + 64;
}
