// An independent MPFR orbit for tests that hold the minibrot search to account.
#pragma once

#include "fractal/precise/Minibrot.h"

#include <mpfr.h>

#include <cmath>
#include <vector>

// |z_n(c)| for n = 1 .. count, z_0 = 0, by plain MPFR arithmetic of its own
// at `bits`: the checks do not share the code they check.
inline std::vector<double> orbitLog10Moduli(const ComplexText& c, long long count, long bits) {
    mpfr_t cr, ci, zr, zi, t, u;
    for (mpfr_ptr v : {cr, ci, zr, zi, t, u})
        mpfr_init2(v, bits);
    mpfr_set_str(cr, c.re.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(ci, c.im.c_str(), 10, MPFR_RNDN);
    mpfr_set_zero(zr, 1);
    mpfr_set_zero(zi, 1);
    std::vector<double> out;
    for (long long n = 1; n <= count; ++n) {
        mpfr_mul(t, zr, zi, MPFR_RNDN); // zr zi
        mpfr_sqr(zr, zr, MPFR_RNDN);    // zr^2
        mpfr_sqr(u, zi, MPFR_RNDN);     // zi^2
        mpfr_sub(zr, zr, u, MPFR_RNDN);
        mpfr_add(zr, zr, cr, MPFR_RNDN);
        mpfr_mul_2ui(zi, t, 1, MPFR_RNDN);
        mpfr_add(zi, zi, ci, MPFR_RNDN);
        mpfr_hypot(t, zr, zi, MPFR_RNDN);
        long exponent = 0;
        const double mantissa = mpfr_get_d_2exp(&exponent, t, MPFR_RNDN);
        out.push_back(mantissa == 0.0 ? -1e9 : std::log10(mantissa) + exponent * std::log10(2.0));
    }
    for (mpfr_ptr v : {cr, ci, zr, zi, t, u})
        mpfr_clear(v);
    return out;
}

// Whether c's orbit stays within |z| <= 2 for `count` iterations.
inline bool staysBounded(const ComplexText& c, long long count, long bits) {
    for (double m : orbitLog10Moduli(c, count, bits))
        if (!(m <= std::log10(2.0)))
            return false;
    return true;
}
