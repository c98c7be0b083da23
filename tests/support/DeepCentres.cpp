// Centres for deep test views, computed in MPFR: points with structure at any depth.
#include "tests/support/DeepCentres.h"

#include "fractal/numbers/MpfrNumber.h"

#include <cstdlib>
#include <vector>

namespace {

// A complex number of two MPFR parts, and the few operations the searches need.
struct Complex {
    explicit Complex(long bits) : re(bits), im(bits) {}
    MpfrNumber re, im;
};

void setPoint(Complex& to, const DecimalPoint& p) {
    if (!to.re.set(p.x) || !to.im.set(p.y))
        std::abort(); // the tests give well-formed numbers only
}

std::string decimal(const MpfrNumber& value) {
    // Enough digits that the text reads back as the same binary number.
    const long digits = value.bits() * 30103 / 100000 + 2;
    std::vector<char> text(static_cast<std::size_t>(digits) + 32);
    mpfr_snprintf(text.data(), text.size(), "%.*Re", static_cast<int>(digits), value.get());
    return text.data();
}

DecimalPoint decimal(const Complex& z) { return DecimalPoint{decimal(z.re), decimal(z.im)}; }

// out = a * b; out may not be a or b.
void multiply(Complex& out, const Complex& a, const Complex& b, MpfrNumber& scratch) {
    mpfr_mul(out.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
    mpfr_mul(scratch.get(), a.im.get(), b.im.get(), MPFR_RNDN);
    mpfr_sub(out.re.get(), out.re.get(), scratch.get(), MPFR_RNDN);
    mpfr_mul(out.im.get(), a.re.get(), b.im.get(), MPFR_RNDN);
    mpfr_mul(scratch.get(), a.im.get(), b.re.get(), MPFR_RNDN);
    mpfr_add(out.im.get(), out.im.get(), scratch.get(), MPFR_RNDN);
}

void assign(Complex& to, const Complex& from) {
    mpfr_set(to.re.get(), from.re.get(), MPFR_RNDN);
    mpfr_set(to.im.get(), from.im.get(), MPFR_RNDN);
}

// z <- z / d.
void divide(Complex& z, const Complex& d, long bits) {
    MpfrNumber norm(bits), t(bits);
    Complex q(bits);
    mpfr_sqr(norm.get(), d.re.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), d.im.get(), MPFR_RNDN);
    mpfr_add(norm.get(), norm.get(), t.get(), MPFR_RNDN);
    // z * conj(d) / |d|^2
    mpfr_mul(q.re.get(), z.re.get(), d.re.get(), MPFR_RNDN);
    mpfr_mul(t.get(), z.im.get(), d.im.get(), MPFR_RNDN);
    mpfr_add(q.re.get(), q.re.get(), t.get(), MPFR_RNDN);
    mpfr_mul(q.im.get(), z.im.get(), d.re.get(), MPFR_RNDN);
    mpfr_mul(t.get(), z.re.get(), d.im.get(), MPFR_RNDN);
    mpfr_sub(q.im.get(), q.im.get(), t.get(), MPFR_RNDN);
    mpfr_div(z.re.get(), q.re.get(), norm.get(), MPFR_RNDN);
    mpfr_div(z.im.get(), q.im.get(), norm.get(), MPFR_RNDN);
}

// The principal square root, in place: re = sqrt((|z| + x) / 2) >= 0,
// im = y / (2 re), or on the negative axis re = 0, im = sqrt(-x).
void squareRoot(Complex& z, long bits) {
    MpfrNumber size(bits), half(bits);
    mpfr_hypot(size.get(), z.re.get(), z.im.get(), MPFR_RNDN);
    mpfr_add(half.get(), size.get(), z.re.get(), MPFR_RNDN);
    mpfr_div_2ui(half.get(), half.get(), 1, MPFR_RNDN);
    if (mpfr_zero_p(half.get())) {
        mpfr_neg(z.im.get(), z.re.get(), MPFR_RNDN);
        mpfr_sqrt(z.im.get(), z.im.get(), MPFR_RNDN);
        mpfr_set_zero(z.re.get(), 1);
        return;
    }
    mpfr_sqrt(z.re.get(), half.get(), MPFR_RNDN);
    mpfr_div(z.im.get(), z.im.get(), z.re.get(), MPFR_RNDN);
    mpfr_div_2ui(z.im.get(), z.im.get(), 1, MPFR_RNDN);
}

// One Newton step for z_period(c) = 0, with z' = dz/dc: c <- c - z / z'.
// Returns whether c moved by less than 2^-(bits - 16) of itself.
bool newtonStep(Complex& c, int period, long bits) {
    Complex z(bits), dz(bits), next(bits);
    MpfrNumber scratch(bits);
    mpfr_set_zero(z.re.get(), 1);
    mpfr_set_zero(z.im.get(), 1);
    mpfr_set_zero(dz.re.get(), 1);
    mpfr_set_zero(dz.im.get(), 1);
    for (int k = 0; k < period; ++k) {
        // dz <- 2 z dz + 1, then z <- z^2 + c.
        multiply(next, z, dz, scratch);
        mpfr_mul_2ui(dz.re.get(), next.re.get(), 1, MPFR_RNDN);
        mpfr_mul_2ui(dz.im.get(), next.im.get(), 1, MPFR_RNDN);
        mpfr_add_ui(dz.re.get(), dz.re.get(), 1, MPFR_RNDN);
        multiply(next, z, z, scratch);
        mpfr_add(z.re.get(), next.re.get(), c.re.get(), MPFR_RNDN);
        mpfr_add(z.im.get(), next.im.get(), c.im.get(), MPFR_RNDN);
    }
    divide(z, dz, bits);
    mpfr_sub(c.re.get(), c.re.get(), z.re.get(), MPFR_RNDN);
    mpfr_sub(c.im.get(), c.im.get(), z.im.get(), MPFR_RNDN);
    MpfrNumber moved(bits), size(bits);
    mpfr_hypot(moved.get(), z.re.get(), z.im.get(), MPFR_RNDN);
    mpfr_hypot(size.get(), c.re.get(), c.im.get(), MPFR_RNDN);
    mpfr_mul_2si(size.get(), size.get(), -(bits - 16), MPFR_RNDN);
    return mpfr_cmp(moved.get(), size.get()) <= 0;
}

} // namespace

DecimalPoint mandelbrotNucleus(const DecimalPoint& start, int period, long bits) {
    Complex c(bits);
    setPoint(c, start);
    // Newton's method doubles the correct digits once near; the cap only
    // ends a search that wandered off.
    for (int step = 0; step < 200 && !newtonStep(c, period, bits); ++step) {
    }
    return decimal(c);
}

DecimalPoint juliaPreimage(const DecimalPoint& z, const DecimalPoint& k, long bits) {
    Complex w(bits), kk(bits);
    setPoint(w, z);
    setPoint(kk, k);
    mpfr_sub(w.re.get(), w.re.get(), kk.re.get(), MPFR_RNDN);
    mpfr_sub(w.im.get(), w.im.get(), kk.im.get(), MPFR_RNDN);
    squareRoot(w, bits);
    return decimal(w);
}

DecimalPoint juliaRepeller(const DecimalPoint& k, long bits) {
    Complex z(bits), kk(bits), previous(bits);
    setPoint(kk, k);
    assign(z, kk);
    // Backward iteration contracts towards the repeller by 1 / |2 z| per
    // step, more than a bit each time for the constants the tests use; it
    // stops once a step no longer changes z.
    for (long step = 0; step < 8 * bits; ++step) {
        assign(previous, z);
        mpfr_sub(z.re.get(), z.re.get(), kk.re.get(), MPFR_RNDN);
        mpfr_sub(z.im.get(), z.im.get(), kk.im.get(), MPFR_RNDN);
        squareRoot(z, bits);
        if (mpfr_equal_p(z.re.get(), previous.re.get()) &&
            mpfr_equal_p(z.im.get(), previous.im.get()))
            break;
    }
    return decimal(z);
}

DecimalPoint shifted(const DecimalPoint& p, const std::string& dx, const std::string& dy,
                     long bits) {
    Complex z(bits), d(bits);
    setPoint(z, p);
    setPoint(d, DecimalPoint{dx, dy});
    mpfr_add(z.re.get(), z.re.get(), d.re.get(), MPFR_RNDN);
    mpfr_add(z.im.get(), z.im.get(), d.im.get(), MPFR_RNDN);
    return decimal(z);
}
