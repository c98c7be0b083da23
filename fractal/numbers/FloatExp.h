// A double with a wide exponent: for the values of deep views that leave the double range.
#pragma once

#include "fractal/platform/Compiler.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// mantissa * 2^exponent, the mantissa 0 or in [0.5, 1) in magnitude after
// normalise(). The exponent is 32 bits: views down to about 10^-600000000.
// Arithmetic rounds the mantissa as doubles do, once per operation, so a
// FloatExp computation is as exact as the same one in doubles would be if
// the double range were wide enough.
struct FloatExp {
    double mantissa = 0.0;
    std::int32_t exponent = 0;

    FloatExp() = default;
    FRACTAL_ALWAYS_INLINE FloatExp(double m, std::int32_t e) : mantissa(m), exponent(e) {
        normalise();
    }
    FRACTAL_ALWAYS_INLINE explicit FloatExp(double value) : mantissa(value), exponent(0) {
        normalise();
    }

    FRACTAL_ALWAYS_INLINE void normalise() {
        // frexp by the bits for normal doubles, the common case.
        std::uint64_t bits;
        std::memcpy(&bits, &mantissa, sizeof bits);
        const int biased = static_cast<int>((bits >> 52) & 0x7ff);
        if (biased != 0 && biased != 0x7ff) {
            bits = (bits & ~(std::uint64_t{0x7ff} << 52)) | (std::uint64_t{1022} << 52);
            std::memcpy(&mantissa, &bits, sizeof bits);
            exponent += biased - 1022;
            return;
        }
        normaliseOther();
    }

    // Zeros, subnormals, infinities and NaNs: kept out of line, so that
    // the inlined common case stays short.
    FRACTAL_NOINLINE void normaliseOther() {
        int e = 0;
        mantissa = std::frexp(mantissa, &e);
        exponent = mantissa == 0.0 ? 0 : exponent + e;
    }

    // The value as a double: 0 or a subnormal below the double range,
    // infinity above it.
    double toDouble() const {
        if (exponent >= -1022 && exponent <= 1023)
            return mantissa * power2(exponent);
        return std::ldexp(mantissa, clampedExponent(exponent));
    }

    bool isZero() const { return mantissa == 0.0; }

    // 2^e as a double, for e in the normal range -1022 .. 1023.
    static double power2(int e) {
        const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The value times 2^shift as a double, for values known to be in range
    // after the shift.
    double scaledBy(std::int32_t shift) const {
        const std::int64_t e = static_cast<std::int64_t>(exponent) + shift;
        // A product with a power of two is exact where the result is a
        // normal double, and far cheaper than ldexp.
        if (e >= -1021 && e <= 1023)
            return mantissa * power2(static_cast<int>(e));
        return std::ldexp(mantissa, clampedExponent(e));
    }

private:
    // ldexp takes an int; anything beyond +-2100 is zero or infinity anyway.
    static int clampedExponent(std::int64_t e) {
        return static_cast<int>(e < -2200 ? -2200 : (e > 2200 ? 2200 : e));
    }
};

FRACTAL_ALWAYS_INLINE FloatExp operator*(FloatExp a, FloatExp b) {
    return FloatExp(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

FRACTAL_ALWAYS_INLINE FloatExp operator*(FloatExp a, double b) { return a * FloatExp(b); }

FRACTAL_ALWAYS_INLINE FloatExp operator-(FloatExp a) { return FloatExp(-a.mantissa, a.exponent); }

FRACTAL_ALWAYS_INLINE FloatExp operator+(FloatExp a, FloatExp b) {
    if (a.mantissa == 0.0)
        return b;
    if (b.mantissa == 0.0)
        return a;
    // Align to the larger exponent; a term more than 60 binades below the
    // other cannot change its rounded sum.
    if (a.exponent < b.exponent) {
        const FloatExp t = a;
        a = b;
        b = t;
    }
    const std::int32_t gap = a.exponent - b.exponent;
    if (gap > 60)
        return a;
    return FloatExp(a.mantissa + b.mantissa * FloatExp::power2(-gap), a.exponent);
}

FRACTAL_ALWAYS_INLINE FloatExp operator-(FloatExp a, FloatExp b) { return a + (-b); }

FRACTAL_ALWAYS_INLINE FloatExp operator/(FloatExp a, FloatExp b) {
    return FloatExp(a.mantissa / b.mantissa, a.exponent - b.exponent);
}

FRACTAL_ALWAYS_INLINE bool operator<(FloatExp a, FloatExp b) {
    // Magnitudes of normalised values compare by exponent first; mixed signs
    // and zeros by the mantissa.
    if ((a.mantissa < 0.0) != (b.mantissa < 0.0) || a.mantissa == 0.0 || b.mantissa == 0.0)
        return a.mantissa < b.mantissa;
    if (a.exponent != b.exponent)
        return (a.exponent < b.exponent) == (a.mantissa > 0.0);
    return a.mantissa < b.mantissa;
}

inline FloatExp fabsExp(FloatExp a) { return FloatExp(std::fabs(a.mantissa), a.exponent); }

inline FloatExp sqrtExp(FloatExp a) {
    // An even exponent halves exactly.
    const bool odd = (a.exponent & 1) != 0;
    const double m = odd ? a.mantissa * 2.0 : a.mantissa;
    const std::int32_t e = odd ? a.exponent - 1 : a.exponent;
    return FloatExp(std::sqrt(m), e / 2);
}

// A complex number of two FloatExp parts.
struct ComplexExp {
    FloatExp re, im;

    FRACTAL_ALWAYS_INLINE FloatExp norm() const { return re * re + im * im; }

    // The exponent both parts can share as mantissas of one scale: the
    // larger one's. A zero part has none (its exponent 0 would pull a tiny
    // other part's mantissa below the double range).
    std::int32_t sharedExponent() const {
        if (re.isZero())
            return im.exponent;
        if (im.isZero())
            return re.exponent;
        return re.exponent > im.exponent ? re.exponent : im.exponent;
    }
};

FRACTAL_ALWAYS_INLINE ComplexExp operator+(const ComplexExp& a, const ComplexExp& b) {
    return ComplexExp{a.re + b.re, a.im + b.im};
}

FRACTAL_ALWAYS_INLINE ComplexExp operator*(const ComplexExp& a, const ComplexExp& b) {
    return ComplexExp{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
