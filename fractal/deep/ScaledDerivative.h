// A deep texel's derivative over a scale of its own, and its plain step, written once for the texel alone and for the lanes.
#pragma once

#include "fractal/deep/BlaTable.h"
#include "fractal/deep/FloatExp.h"

#include <cmath>

namespace deep {

// d(full value)/d(texel) times the texel's width (the distance estimate's
// derivative), as (x, y) 2^exponent with the mantissas near 1, so that
// plain steps carry it in doubles; the texel's width over the same scale
// beside it (0 for a Julia set, whose steps add no c).
struct ScaledDerivative {
    double x = 0.0, y = 0.0;
    double stepOverScale = 0.0;
    int exponent = 0;

    static ScaledDerivative of(const ComplexExp& d, const FloatExp& step, bool mandelbrot) {
        ScaledDerivative s;
        s.exponent = d.sharedExponent();
        s.x = d.re.scaledBy(-s.exponent);
        s.y = d.im.scaledBy(-s.exponent);
        s.stepOverScale = mandelbrot ? step.scaledBy(-s.exponent) : 0.0;
        return s;
    }

    ComplexExp value() const { return ComplexExp{FloatExp(x, exponent), FloatExp(y, exponent)}; }

    // After a run of the table: A d + B, B times one texel.
    ScaledDerivative afterRun(const BlaRun& run, const FloatExp& step, bool mandelbrot) const {
        return of(run.a() * value() + run.b() * ComplexExp{step, FloatExp()}, step, mandelbrot);
    }

    // Plain steps grow or shrink the mantissas by at most a few bits each:
    // past these bounds they are brought back near 1, far inside the double
    // range, after the step that crossed them and before the next one.
    static bool outOfRange(double x, double y) {
        const double size = std::fabs(x) + std::fabs(y);
        return !(size < 0x1p400 && size > 0x1p-400);
    }
};

// One plain step of the derivative over its scale, d <- 2 w d + one texel,
// with w = Z + z the texel's value before the step. `two` is 2 as a T.
template <typename T>
inline void derivativeStep(const T& wx, const T& wy, T& x, T& y, const T& stepOverScale,
                           const T& two) {
    const T nextX = two * (wx * x - wy * y) + stepOverScale;
    y = two * (wx * y + wy * x);
    x = nextX;
}

} // namespace deep
