// Centres for deep test views, computed in MPFR: points with structure at any depth.
#pragma once

#include <string>

// A point of the plane as exact decimal text.
struct DecimalPoint {
    std::string x, y;
};

// The nucleus of the minibrot of `period` that Newton's method reaches from
// `start`: the parameter whose critical orbit returns to 0 after exactly
// `period` steps. A view about it shows texels that pass near 0 at every
// multiple of the period. Computed and written with `bits` bits.
DecimalPoint mandelbrotNucleus(const DecimalPoint& start, int period, long bits);

// The principal square root of z - k: a point that z^2 + k maps onto z,
// one step of the Julia set's backward iteration.
DecimalPoint juliaPreimage(const DecimalPoint& z, const DecimalPoint& k, long bits);

// The repelling fixed point of z^2 + k that backward iteration settles on:
// a point of the Julia set, fixed, with the set's structure about it at
// every scale.
DecimalPoint juliaRepeller(const DecimalPoint& k, long bits);

// p + (dx, dy), rounded to `bits` bits.
DecimalPoint shifted(const DecimalPoint& p, const std::string& dx, const std::string& dy,
                     long bits);
