// A deep texel's derivative over a scale of its own: the texel alone and the lanes keep it alike.
#pragma once

#include "fractal/deep/BlaTable.h"
#include "fractal/numbers/FloatExp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace deep {

// d(full value)/d(texel) times the texel's width (the distance estimate's
// derivative), as (x, y) 2^exponent with the mantissas near 1, so that
// plain steps (derivativeStep, PerturbedStep.h) carry it in doubles; the
// texel's width over the same scale beside it (0 for a Julia set, whose
// steps add no c). The vector kernels' files must not use it: its inline
// code, compiled for their instruction sets, could stand in for everyone's
// (the lanes call DeepLanes.cpp for it).
struct ScaledDerivative {
    double x = 0.0, y = 0.0;
    double stepOverScale = 0.0;
    int exponent = 0;

    static ScaledDerivative of(const ComplexExp& d, const FloatExp& step, bool mandelbrot) {
        ScaledDerivative s;
        s.exponent = d.sharedExponent();
        s.x = d.re.scaledBy(-s.exponent);
        s.y = d.im.scaledBy(-s.exponent);
        s.stepOverScale = mandelbrot ? stepOver(step, s.exponent) : 0.0;
        return s;
    }

    ComplexExp value() const { return ComplexExp{FloatExp(x, exponent), FloatExp(y, exponent)}; }

    // After a run of the table: A d + B, B times one texel.
    FRACTAL_ALWAYS_INLINE ScaledDerivative afterRun(const BlaRun& run, const FloatExp& step,
                                                    bool mandelbrot) const {
        const double m = step.mantissa;
        const double qx = run.br * m, qy = run.bi * m;
        ScaledDerivative s;
        if (std::isfinite(m) && addend(qx, run.br, m) && addend(qy, run.bi, m) &&
            productPlusInDoubles(run.ar, run.ai, static_cast<long long>(run.ae), qx, qy,
                                 static_cast<long long>(run.be) + step.exponent, step, mandelbrot,
                                 s))
            return s;
        return afterRunInFloatExp(run, step, mandelbrot);
    }

    // Out of line, so that the common case above needs no room for it.
    FRACTAL_NOINLINE ScaledDerivative afterRunInFloatExp(const BlaRun& run, const FloatExp& step,
                                                         bool mandelbrot) const {
        return of(run.a() * value() + run.b() * ComplexExp{step, FloatExp()}, step, mandelbrot);
    }

    // After a plain step in extended range from w, the texel's value: 2 w d
    // plus one texel.
    ScaledDerivative afterStep(const ComplexExp& w, const FloatExp& step, bool mandelbrot) const {
        // 2 w over the larger part's exponent, where the other part's
        // mantissa stays a normal double over it.
        const std::int32_t top = w.sharedExponent();
        const long long reDrop = static_cast<long long>(w.re.exponent) - top;
        const long long imDrop = static_cast<long long>(w.im.exponent) - top;
        const double m = mandelbrot ? step.mantissa : 0.0;
        ScaledDerivative s;
        if (!w.re.isZero() && !w.im.isZero() && reDrop >= -800 && imDrop >= -800 &&
            std::isfinite(m) && addend(m, 1.0, m) &&
            productPlusInDoubles(w.re.mantissa * FloatExp::power2(static_cast<int>(reDrop)),
                                 w.im.mantissa * FloatExp::power2(static_cast<int>(imDrop)),
                                 static_cast<long long>(top) + 1, m, 0.0,
                                 static_cast<long long>(step.exponent), step, mandelbrot, s))
            return s;
        return afterStepInFloatExp(w, step, mandelbrot);
    }

    FRACTAL_NOINLINE ScaledDerivative afterStepInFloatExp(const ComplexExp& w, const FloatExp& step,
                                                          bool mandelbrot) const {
        const ComplexExp twoW{w.re * 2.0, w.im * 2.0};
        return of(twoW * value() + (mandelbrot ? ComplexExp{step, FloatExp()} : ComplexExp{}), step,
                  mandelbrot);
    }

    // (ar, ai) 2^ae times this derivative, plus (qx, qy) 2^qe, as of()
    // takes the sum, computed in doubles. FloatExp rounds each operation
    // once, as doubles would with an unbounded exponent, so both agree bit
    // for bit wherever every product and partial sum here lies between
    // 2^-900 and 2^900 (the double core), but for products, and parts of q,
    // that are zeros of a zero factor: FloatExp's sums skip those, as
    // these do, and a zero's sign elsewhere is FloatExp's own. A term that
    // falls below the double range as the two are aligned is then below
    // 2^-122 of the other, and leaves their sum as FloatExp's does; past
    // 900 binades apart the terms are not aligned, only a term more than
    // 60 binades below the other dropped, as FloatExp drops it. False,
    // changing nothing, elsewhere.
    FRACTAL_ALWAYS_INLINE bool productPlusInDoubles(double ar, double ai, long long ae, double qx,
                                                    double qy, long long qe, const FloatExp& step,
                                                    bool mandelbrot, ScaledDerivative& out) const {
        const double p1 = ar * x, p2 = ai * y, p3 = ar * y, p4 = ai * x;
        if (!(addend(p1, ar, x) && addend(p2, ai, y) && addend(p3, ar, y) && addend(p4, ai, x)))
            return false;
        const double adx = p1 - p2, ady = p3 + p4;
        if (!(inDoubleCore(adx) && inDoubleCore(ady)))
            return false;
        long long shared = ae + exponent;
        double sumX = adx, sumY = ady;
        if (qx != 0.0 || qy != 0.0) {
            const long long gap = qe - shared;
            if (gap >= 0 && gap <= 900) {
                const double down = FloatExp::power2(static_cast<int>(-gap));
                sumX = adx * down + qx;
                sumY = ady * down + qy;
                shared = qe;
            } else if (gap < 0 && gap >= -900) {
                const double down = FloatExp::power2(static_cast<int>(gap));
                sumX = adx + qx * down;
                sumY = ady + qy * down;
            } else if (gap < 0) {
                if (!(below(qx, qe, adx, shared) && below(qy, qe, ady, shared)))
                    return false;
            } else {
                if (!(qx != 0.0 && qy != 0.0 && below(adx, shared, qx, qe) &&
                      below(ady, shared, qy, qe)))
                    return false;
                sumX = qx;
                sumY = qy;
                shared = qe;
            }
            if (!(std::fabs(sumX) >= 0x1p-900 && std::fabs(sumY) >= 0x1p-900))
                return false;
        }
        // Both parts over the larger one's binade, as of() takes them.
        const int top = std::max(binade(sumX), binade(sumY));
        const long long e = shared + top;
        if (e > 0x40000000LL || e < -0x40000000LL)
            return false;
        const double down = FloatExp::power2(-top);
        out.x = sumX * down;
        out.y = sumY * down;
        out.exponent = static_cast<int>(e);
        out.stepOverScale = mandelbrot ? stepOver(step, out.exponent) : 0.0;
        return true;
    }

    // Between 2^-900 and 2^900 in size (neither a zero nor a NaN).
    static bool inDoubleCore(double v) {
        const double size = std::fabs(v);
        return size >= 0x1p-900 && size <= 0x1p900;
    }

    // Whether q = a b, a product that productPlusInDoubles adds up, is in
    // the double core or a zero that FloatExp's product gives too (not one
    // that the double range lost).
    static bool addend(double q, double a, double b) {
        return inDoubleCore(q) || (q == 0.0 && (a == 0.0 || b == 0.0));
    }

    // Whether t 2^te, zero or in the double core, lies more than 60 binades
    // below v 2^ve, v in the core, so that FloatExp's sum drops it.
    static bool below(double t, long long te, double v, long long ve) {
        return t == 0.0 || (binade(v) + ve) - (binade(t) + te) > 60;
    }

    // frexp's exponent of a normal double.
    static int binade(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return static_cast<int>((bits >> 52) & 0x7ff) - 1022;
    }

    // step.scaledBy(-exponent), without ldexp where the result is a zero:
    // a mantissa below 1 over 2^-1100 rounds to one of its sign.
    static double stepOver(const FloatExp& step, std::int32_t exponent) {
        const std::int64_t e = static_cast<std::int64_t>(step.exponent) - exponent;
        if (e < -1100 && std::fabs(step.mantissa) < 1.0)
            return std::copysign(0.0, step.mantissa);
        return step.scaledBy(-exponent);
    }

    // Plain steps grow or shrink the mantissas by at most a few bits each:
    // past these bounds they are brought back near 1, far inside the double
    // range, after the step that crossed them and before the next one.
    static bool outOfRange(double x, double y) {
        const double size = std::fabs(x) + std::fabs(y);
        return !(size < 0x1p400 && size > 0x1p-400);
    }
};

} // namespace deep
