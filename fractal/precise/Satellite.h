// Whether a hyperbolic component is a bulb on a larger one, or a minibrot of its own.
#pragma once

#include "fractal/precise/Minibrot.h"

#include <atomic>

// Whether the component of period `period` with nucleus `nucleus` is a
// satellite (a bulb) of a component of a period d that divides it, rather
// than a primitive one (a minibrot, cardioid-shaped): d, the period of the
// component it hangs on, or 0 for a minibrot. At a satellite's
// nucleus the parent's d-cycle is close to neutral, with a multiplier near
// e^(2 pi i k / m), m = period / d and k prime to m; the satellite's orbit
// circles each point of that cycle in m steps of d, so the mean of the m
// points near it is where Newton's method looks for it.
// `log2Size` is log2 |s| of the component (minibrotSize): the cycle is
// settled to far below it. Iterating d steps loses up to as many bits again,
// so `bits` needs about twice -log2Size, plus a margin.
// 0 too when `stop` says so.
long long satelliteParent(const ComplexText& nucleus, long long period, double log2Size, long bits,
                          const SearchStop* stop = nullptr);
