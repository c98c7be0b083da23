// Whether a hyperbolic component is a bulb on a larger one, or a minibrot of its own.
#include "fractal/precise/Satellite.h"

#include "fractal/precise/MpfrComplex.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Not M_PI: a strict C++ library need not have it.
constexpr double twoPi = 6.283185307179586;

// The periods below `period` that divide it.
std::vector<long long> properDivisors(long long period) {
    std::vector<long long> out;
    for (long long d = 1; d * d <= period; ++d) {
        if (period % d != 0)
            continue;
        if (d < period)
            out.push_back(d);
        const long long other = period / d;
        if (other != d && other < period)
            out.push_back(other);
    }
    return out;
}

// For each divisor d, the mean of z_0, z_d, ... z_(period - d).
std::vector<std::unique_ptr<MpfrComplex>> clusterMeans(const MpfrComplex& c, long long period,
                                                       const std::vector<long long>& divisors,
                                                       long bits, const SearchStop* stop) {
    std::vector<std::unique_ptr<MpfrComplex>> sums;
    for (std::size_t k = 0; k < divisors.size(); ++k) {
        sums.push_back(std::make_unique<MpfrComplex>(bits));
        sums.back()->setZero();
    }
    MpfrComplex z(bits);
    z.setZero();
    Scratch s(bits);
    for (long long n = 0; n < period; ++n) {
        if ((n & 255) == 0 && stopsNow(stop))
            break;
        for (std::size_t k = 0; k < divisors.size(); ++k) {
            if (n % divisors[k] != 0)
                continue;
            mpfr_add(sums[k]->re.get(), sums[k]->re.get(), z.re.get(), MPFR_RNDN);
            mpfr_add(sums[k]->im.get(), sums[k]->im.get(), z.im.get(), MPFR_RNDN);
        }
        square(z, c, s);
    }
    for (std::size_t k = 0; k < divisors.size(); ++k) {
        const long long m = period / divisors[k];
        mpfr_div_si(sums[k]->re.get(), sums[k]->re.get(), static_cast<long>(m), MPFR_RNDN);
        mpfr_div_si(sums[k]->im.get(), sums[k]->im.get(), static_cast<long>(m), MPFR_RNDN);
    }
    return sums;
}

// The multiplier of the d-cycle through w: the product of 2 f^j(w), j < d.
// Also f^d(w) into `image`.
void cycleMultiplier(const MpfrComplex& w, const MpfrComplex& c, long long d, MpfrComplex& mu,
                     MpfrComplex& image, Scratch& s) {
    mpfr_set(image.re.get(), w.re.get(), MPFR_RNDN);
    mpfr_set(image.im.get(), w.im.get(), MPFR_RNDN);
    mpfr_set_ui(mu.re.get(), 1, MPFR_RNDN);
    mpfr_set_zero(mu.im.get(), 1);
    for (long long j = 0; j < d; ++j) {
        timesTwice(mu, image, s);
        square(image, c, s);
    }
}

// Newton's method on f^d(w) - w = 0 from `w`, which ends on the cycle;
// its multiplier into `mu`. False when it does not settle.
bool settleOnCycle(MpfrComplex& w, const MpfrComplex& c, long long d, MpfrComplex& mu,
                   long tolerance, long bits, const SearchStop* stop) {
    MpfrComplex image(bits), g(bits), dg(bits), delta(bits);
    MpfrNumber n2(bits);
    Scratch s(bits);
    for (int k = 0; k < 64; ++k) {
        if (stopsNow(stop))
            return false;
        cycleMultiplier(w, c, d, mu, image, s);
        mpfr_sub(g.re.get(), image.re.get(), w.re.get(), MPFR_RNDN);
        mpfr_sub(g.im.get(), image.im.get(), w.im.get(), MPFR_RNDN);
        mpfr_sub_ui(dg.re.get(), mu.re.get(), 1, MPFR_RNDN);
        mpfr_set(dg.im.get(), mu.im.get(), MPFR_RNDN);
        if (!newtonStep(w, g, dg, delta, n2, s))
            return false;
        norm(delta, n2, s.a);
        if (mpfr_zero_p(n2.get()) || mpfr_get_exp(n2.get()) < 2 * tolerance) {
            cycleMultiplier(w, c, d, mu, image, s);
            return true;
        }
    }
    return false;
}

// Whether mu is close to e^(2 pi i k / m) for some k prime to m, as the
// parent's multiplier is at a satellite's nucleus. Measured at the 1/m
// bulbs' nuclei, m from 3 to 100: |mu| - 1 is about 1 / m^2 and the
// angle within a thousandth of a turn of k / m times m; for m = 2 (the
// period-2 disc) |mu| - 1 is 0.236. A large m with a loose test would
// let chance pass.
bool nearPrimitiveRoot(const MpfrComplex& mu, long long m) {
    const double re = mpfr_get_d(mu.re.get(), MPFR_RNDN), im = mpfr_get_d(mu.im.get(), MPFR_RNDN);
    const double mm = static_cast<double>(m) * static_cast<double>(m);
    if (!(std::fabs(std::hypot(re, im) - 1.0) < 2.0 / mm))
        return false;
    const double turns = std::atan2(im, re) / twoPi * static_cast<double>(m);
    const double nearest = std::round(turns);
    if (std::fabs(turns - nearest) > 0.1)
        return false;
    long long k = static_cast<long long>(nearest) % m;
    if (k < 0)
        k += m;
    return std::gcd(k, m) == 1;
}

} // namespace

long long satelliteParent(const ComplexText& nucleus, long long period, double log2Size, long bits,
                          const SearchStop* stop) {
    const MpfrThreadCaches freedOnReturn; // a search runs on a thread of its own
    MpfrComplex c(bits);
    if (period < 2 || !c.set(nucleus))
        return 0;
    const std::vector<long long> divisors = properDivisors(period);
    auto means = clusterMeans(c, period, divisors, bits, stop);
    MpfrComplex mu(bits);
    // The cycle to 2^-30 of the component's size: its multiplier is then
    // good to many digits, where a few tell a root of unity.
    const long tolerance = static_cast<long>(std::floor(log2Size)) - 30;
    // Newton's method for a d-cycle may settle on a cycle of a period that
    // divides d, whose multiplier's power can pass for a root of unity: the
    // cycle's own, shorter period then passes too, and the shortest that
    // passes is the parent.
    long long parent = 0;
    for (std::size_t k = 0; k < divisors.size(); ++k) {
        if (stopsNow(stop))
            return 0;
        if ((parent == 0 || divisors[k] < parent) &&
            settleOnCycle(*means[k], c, divisors[k], mu, tolerance, bits, stop) &&
            nearPrimitiveRoot(mu, period / divisors[k]))
            parent = divisors[k];
    }
    return parent;
}
