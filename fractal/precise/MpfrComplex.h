// MpfrComplex MPFR numbers and the steps of the iteration that the minibrot searches share.
#pragma once

#include "fractal/precise/Minibrot.h"
#include "fractal/numbers/MpfrNumber.h"

// A complex MPFR number.
struct MpfrComplex {
    MpfrNumber re, im;
    explicit MpfrComplex(long bits) : re(bits), im(bits) {}
    bool set(const ComplexText& text) { return re.set(text.re) && im.set(text.im); }
    void setZero() {
        mpfr_set_zero(re.get(), 1);
        mpfr_set_zero(im.get(), 1);
    }
};

// The scratch numbers of one step, made once.
struct Scratch {
    MpfrNumber a, b, c;
    explicit Scratch(long bits) : a(bits), b(bits), c(bits) {}
};

// v <- 2 z v: (2 (z.re v.re - z.im v.im), 2 (z.re v.im + z.im v.re)).
inline void timesTwice(MpfrComplex& v, const MpfrComplex& z, Scratch& s) {
    mpfr_mul(s.a.get(), z.re.get(), v.re.get(), MPFR_RNDN);
    mpfr_mul(s.b.get(), z.im.get(), v.im.get(), MPFR_RNDN);
    mpfr_sub(s.a.get(), s.a.get(), s.b.get(), MPFR_RNDN);
    mpfr_mul(s.b.get(), z.re.get(), v.im.get(), MPFR_RNDN);
    mpfr_mul(s.c.get(), z.im.get(), v.re.get(), MPFR_RNDN);
    mpfr_add(s.b.get(), s.b.get(), s.c.get(), MPFR_RNDN);
    mpfr_mul_2ui(v.re.get(), s.a.get(), 1, MPFR_RNDN);
    mpfr_mul_2ui(v.im.get(), s.b.get(), 1, MPFR_RNDN);
}

// z <- z^2 + c.
inline void square(MpfrComplex& z, const MpfrComplex& c, Scratch& s) {
    mpfr_sqr(s.a.get(), z.re.get(), MPFR_RNDN);
    mpfr_sqr(s.b.get(), z.im.get(), MPFR_RNDN);
    mpfr_mul(s.c.get(), z.re.get(), z.im.get(), MPFR_RNDN);
    mpfr_sub(z.re.get(), s.a.get(), s.b.get(), MPFR_RNDN);
    mpfr_add(z.re.get(), z.re.get(), c.re.get(), MPFR_RNDN);
    mpfr_mul_2ui(z.im.get(), s.c.get(), 1, MPFR_RNDN);
    mpfr_add(z.im.get(), z.im.get(), c.im.get(), MPFR_RNDN);
}

// dz <- 2 z dz + 1, then z <- z^2 + c: z and dz/dc of the next iterate.
inline void step(MpfrComplex& z, MpfrComplex& dz, const MpfrComplex& c, Scratch& s) {
    timesTwice(dz, z, s);
    mpfr_add_ui(dz.re.get(), dz.re.get(), 1, MPFR_RNDN);
    square(z, c, s);
}

// |v|^2 into `out`.
inline void norm(const MpfrComplex& v, MpfrNumber& out, MpfrNumber& scratch) {
    mpfr_sqr(out.get(), v.re.get(), MPFR_RNDN);
    mpfr_sqr(scratch.get(), v.im.get(), MPFR_RNDN);
    mpfr_add(out.get(), out.get(), scratch.get(), MPFR_RNDN);
}

// A Newton step: x <- x - f / df, with f / df = f conj(df) / |df|^2. False
// when df is 0 or x is no longer a number. The step itself stays in `delta`.
inline bool newtonStep(MpfrComplex& x, const MpfrComplex& f, const MpfrComplex& df,
                       MpfrComplex& delta, MpfrNumber& denominator, Scratch& s) {
    norm(df, denominator, s.a);
    if (mpfr_zero_p(denominator.get()))
        return false;
    mpfr_mul(s.a.get(), f.re.get(), df.re.get(), MPFR_RNDN);
    mpfr_mul(s.b.get(), f.im.get(), df.im.get(), MPFR_RNDN);
    mpfr_add(delta.re.get(), s.a.get(), s.b.get(), MPFR_RNDN);
    mpfr_mul(s.a.get(), f.im.get(), df.re.get(), MPFR_RNDN);
    mpfr_mul(s.b.get(), f.re.get(), df.im.get(), MPFR_RNDN);
    mpfr_sub(delta.im.get(), s.a.get(), s.b.get(), MPFR_RNDN);
    mpfr_div(delta.re.get(), delta.re.get(), denominator.get(), MPFR_RNDN);
    mpfr_div(delta.im.get(), delta.im.get(), denominator.get(), MPFR_RNDN);
    mpfr_sub(x.re.get(), x.re.get(), delta.re.get(), MPFR_RNDN);
    mpfr_sub(x.im.get(), x.im.get(), delta.im.get(), MPFR_RNDN);
    return mpfr_number_p(x.re.get()) && mpfr_number_p(x.im.get());
}
