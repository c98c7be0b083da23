// Minibrots by Newton's method: the period of the one nearest a point, its nucleus and its size, in
// MPFR.
#include "fractal/precise/Minibrot.h"

#include "fractal/precise/MpfrComplex.h"

namespace {

bool cancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

long long ballPeriod(const ComplexText &centre, const std::string &radius, PeriodRange periods,
                     long bits, const std::atomic<bool> *cancel) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits), dz(bits);
    MpfrNumber r2(bits), z2(bits), dz2(bits), scratch(bits);
    if (!c.set(centre) || !r2.set(radius))
        return 0;
    mpfr_sqr(r2.get(), r2.get(), MPFR_RNDN);
    z.setZero();
    dz.setZero();
    Scratch s(bits);
    for (long long n = 1; n <= periods.last; ++n) {
        if ((n & 255) == 0 && cancelled(cancel))
            return 0;
        step(z, dz, c, s);
        norm(z, z2, scratch);
        if (mpfr_cmp_ui(z2.get(), 4) > 0)
            return 0; // the centre escapes: no disc of its orbit comes back to 0
        norm(dz, dz2, scratch);
        mpfr_mul(dz2.get(), dz2.get(), r2.get(), MPFR_RNDN);
        if (n >= periods.first && mpfr_less_p(z2.get(), dz2.get()))
            return n;
    }
    return 0;
}

bool newtonNucleus(const ComplexText &guess, long long period, const std::string &tolerance,
                   long bits, Nucleus &out, const std::atomic<bool> *cancel) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits), dz(bits), delta(bits);
    MpfrNumber tol2(bits), d2(bits), denominator(bits), scratch(bits);
    if (period < 1 || !c.set(guess) || !tol2.set(tolerance))
        return false;
    mpfr_sqr(tol2.get(), tol2.get(), MPFR_RNDN);
    Scratch s(bits);
    for (int k = 1; k <= 64; ++k) {
        z.setZero();
        dz.setZero();
        for (long long n = 0; n < period; ++n) {
            if ((n & 255) == 0 && cancelled(cancel))
                return false;
            step(z, dz, c, s);
        }
        // delta = z / dz = z conj(dz) / |dz|^2
        norm(dz, denominator, scratch);
        if (mpfr_zero_p(denominator.get()))
            return false;
        mpfr_mul(s.a.get(), z.re.get(), dz.re.get(), MPFR_RNDN);
        mpfr_mul(s.b.get(), z.im.get(), dz.im.get(), MPFR_RNDN);
        mpfr_add(delta.re.get(), s.a.get(), s.b.get(), MPFR_RNDN);
        mpfr_mul(s.a.get(), z.im.get(), dz.re.get(), MPFR_RNDN);
        mpfr_mul(s.b.get(), z.re.get(), dz.im.get(), MPFR_RNDN);
        mpfr_sub(delta.im.get(), s.a.get(), s.b.get(), MPFR_RNDN);
        mpfr_div(delta.re.get(), delta.re.get(), denominator.get(), MPFR_RNDN);
        mpfr_div(delta.im.get(), delta.im.get(), denominator.get(), MPFR_RNDN);
        mpfr_sub(c.re.get(), c.re.get(), delta.re.get(), MPFR_RNDN);
        mpfr_sub(c.im.get(), c.im.get(), delta.im.get(), MPFR_RNDN);
        if (!mpfr_number_p(c.re.get()) || !mpfr_number_p(c.im.get()))
            return false;
        norm(delta, d2, scratch);
        if (mpfr_less_p(d2.get(), tol2.get())) {
            out.c = ComplexText{decimalText(c.re.get()), decimalText(c.im.get())};
            out.steps = k;
            mpfr_sqrt(d2.get(), d2.get(), MPFR_RNDN);
            out.lastStep = toFloatExp(d2.get());
            return true;
        }
    }
    return false;
}

long long truePeriod(const ComplexText &nucleus, long long period, const std::string &tolerance,
                     long bits) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits), dz(bits);
    MpfrNumber tol2(bits), z2(bits), dz2(bits), scratch(bits);
    if (!c.set(nucleus) || !tol2.set(tolerance))
        return 0;
    mpfr_sqr(tol2.get(), tol2.get(), MPFR_RNDN);
    z.setZero();
    dz.setZero();
    Scratch s(bits);
    for (long long n = 1; n <= period; ++n) {
        step(z, dz, c, s);
        // |z / dz| < tolerance, as |z|^2 < tolerance^2 |dz|^2
        norm(z, z2, scratch);
        norm(dz, dz2, scratch);
        mpfr_mul(dz2.get(), dz2.get(), tol2.get(), MPFR_RNDN);
        if (mpfr_less_p(z2.get(), dz2.get()))
            return n;
    }
    return 0;
}

ComplexExp minibrotSize(const ComplexText &nucleus, long long period, long bits) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits), lambda(bits), beta(bits), inverse(bits), dz(bits);
    MpfrNumber n2(bits), scratch(bits);
    Scratch s(bits);
    if (period < 1 || !c.set(nucleus))
        return ComplexExp{};
    z.setZero();
    dz.setZero();
    step(z, dz, c, s); // z_1 = c
    mpfr_set_ui(lambda.re.get(), 1, MPFR_RNDN);
    mpfr_set_zero(lambda.im.get(), 1);
    mpfr_set_ui(beta.re.get(), 1, MPFR_RNDN);
    mpfr_set_zero(beta.im.get(), 1);
    for (long long j = 1; j < period; ++j) {
        timesTwice(lambda, z, s); // lambda_j = lambda_(j-1) 2 z_j
        // beta <- beta + 1 / lambda = beta + conj(lambda) / |lambda|^2
        norm(lambda, n2, scratch);
        mpfr_div(inverse.re.get(), lambda.re.get(), n2.get(), MPFR_RNDN);
        mpfr_div(inverse.im.get(), lambda.im.get(), n2.get(), MPFR_RNDN);
        mpfr_add(beta.re.get(), beta.re.get(), inverse.re.get(), MPFR_RNDN);
        mpfr_sub(beta.im.get(), beta.im.get(), inverse.im.get(), MPFR_RNDN);
        step(z, dz, c, s);
    }
    // s = 1 / (beta lambda^2), in extended range: lambda grows past any double.
    const ComplexExp l{toFloatExp(lambda.re.get()), toFloatExp(lambda.im.get())};
    const ComplexExp b{toFloatExp(beta.re.get()), toFloatExp(beta.im.get())};
    const ComplexExp d = b * (l * l);
    const FloatExp dn = d.norm();
    return ComplexExp{d.re / dn, -(d.im / dn)};
}
