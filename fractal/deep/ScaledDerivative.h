// A deep texel's derivative over a scale of its own: the texel alone and the lanes keep it alike.
#pragma once

#include "fractal/deep/BlaTable.h"
#include "fractal/deep/FloatExp.h"

#include <cmath>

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

} // namespace deep
