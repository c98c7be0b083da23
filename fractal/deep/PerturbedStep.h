// One perturbed step of a deep texel, and of its derivative, written once for doubles and for vectors of them.
// Internal linkage: the vector kernels' files include it too, and no copy
// compiled for one instruction set may stand in for another.
#pragma once

#include "fractal/platform/Compiler.h"

namespace {

// z <- 2 Z z + z^2 + add, as z (2 Z + z) + add: the same value with fewer
// operations and a shorter chain from one step to the next (an addition, a
// product, a difference and the addition of c), which is what bounds the
// lanes' pace. 2 Z is exact. The texel alone and the lanes both step
// through here, so they round alike.
template <typename T>
FRACTAL_ALWAYS_INLINE void perturbedStep(const T& X, const T& Y, T& x, T& y, const T& addX,
                                         const T& addY) {
    const T u = (X + X) + x, v = (Y + Y) + y;
    const T xNew = (x * u - y * v) + addX;
    y = (x * v + y * u) + addY;
    x = xNew;
}

// One plain step of the distance estimate's derivative over its scale
// (deep::ScaledDerivative), d <- 2 w d + one texel, with w = Z + z the
// texel's value before the step; `two` is 2 as a T.
template <typename T>
FRACTAL_ALWAYS_INLINE void derivativeStep(const T& wx, const T& wy, T& x, T& y,
                                          const T& stepOverScale, const T& two) {
    const T nextX = two * (wx * x - wy * y) + stepOverScale;
    y = two * (wx * y + wy * x);
    x = nextX;
}

} // namespace
