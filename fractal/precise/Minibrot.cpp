// Minibrots by Newton's method: the period of the one nearest a point, its nucleus and its size, in
// MPFR.
#include "fractal/precise/Minibrot.h"

#include "fractal/precise/MpfrComplex.h"

SearchStop::SearchStop(const std::atomic<bool>* cancelFlag, double seconds)
    : cancel(cancelFlag), timed(seconds > 0.0),
      deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(seconds))) {}

long long ballPeriod(const ComplexText& centre, const std::string& radius, PeriodRange periods,
                     long bits, const SearchStop* stop) {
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
        if ((n & 255) == 0 && stopsNow(stop))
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

bool newtonNucleus(const ComplexText& guess, long long period, const std::string& tolerance,
                   long bits, Nucleus& out, const SearchStop* stop) {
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
            if ((n & 255) == 0 && stopsNow(stop))
                return false;
            step(z, dz, c, s);
        }
        // A nucleus's orbit stays within |z| <= 2. Where it has escaped,
        // z_p' outgrows z_p and the steps shrink with no nucleus near: taken
        // for one, the point would give a size of absurd depth, and the
        // search would refine it at hundreds of thousands of bits.
        norm(z, d2, scratch);
        const bool escaped = mpfr_cmp_ui(d2.get(), 4) > 0;
        if (!newtonStep(c, z, dz, delta, denominator, s))
            return false;
        norm(delta, d2, scratch);
        if (mpfr_less_p(d2.get(), tol2.get())) {
            if (escaped)
                return false;
            out.c = ComplexText{decimalText(c.re.get()), decimalText(c.im.get())};
            out.steps = k;
            mpfr_sqrt(d2.get(), d2.get(), MPFR_RNDN);
            out.lastStep = toFloatExp(d2.get());
            return true;
        }
    }
    return false;
}

long long truePeriod(const ComplexText& nucleus, long long period, const std::string& tolerance,
                     long bits, const SearchStop* stop) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits), dz(bits);
    MpfrNumber tol2(bits), z2(bits), dz2(bits), scratch(bits);
    if (!c.set(nucleus) || !tol2.set(tolerance))
        return 0;
    mpfr_sqr(tol2.get(), tol2.get(), MPFR_RNDN);
    z.setZero();
    dz.setZero();
    Scratch s(bits);
    // Newton's method for p converges only to nuclei of p's divisors: the
    // orbit need only be looked at there, up to p / 2.
    for (long long n = 1; n <= period / 2; ++n) {
        if ((n & 255) == 0 && stopsNow(stop))
            return period;
        step(z, dz, c, s);
        if (period % n != 0)
            continue;
        // |z / dz| < tolerance, as |z|^2 < tolerance^2 |dz|^2
        norm(z, z2, scratch);
        norm(dz, dz2, scratch);
        mpfr_mul(dz2.get(), dz2.get(), tol2.get(), MPFR_RNDN);
        if (mpfr_less_p(z2.get(), dz2.get()))
            return n;
    }
    return period;
}

ComplexExp minibrotSize(const ComplexText& nucleus, long long period, long bits,
                        const SearchStop* stop) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits), z(bits);
    Scratch s(bits);
    if (period < 1 || !c.set(nucleus))
        return ComplexExp{};
    // The orbit needs every bit; lambda and beta only a double's digits,
    // with an exponent lambda's growth cannot leave.
    mpfr_set(z.re.get(), c.re.get(), MPFR_RNDN); // z_1 = c
    mpfr_set(z.im.get(), c.im.get(), MPFR_RNDN);
    ComplexExp lambda{FloatExp(1.0), FloatExp(0.0)}, beta{FloatExp(1.0), FloatExp(0.0)};
    for (long long j = 1; j < period; ++j) {
        if ((j & 255) == 0 && stopsNow(stop))
            return ComplexExp{};
        const ComplexExp twiceZ{toFloatExp(z.re.get()) * FloatExp(2.0),
                                toFloatExp(z.im.get()) * FloatExp(2.0)};
        lambda = lambda * twiceZ; // lambda_j = lambda_(j-1) 2 z_j
        // beta <- beta + 1 / lambda = beta + conj(lambda) / |lambda|^2
        const FloatExp n2 = lambda.norm();
        beta = beta + ComplexExp{lambda.re / n2, -(lambda.im / n2)};
        square(z, c, s);
    }
    // s = 1 / (beta lambda^2)
    const ComplexExp d = beta * (lambda * lambda);
    const FloatExp dn = d.norm();
    return ComplexExp{d.re / dn, -(d.im / dn)};
}
