// An MPFR number that frees itself.
#pragma once

#include "fractal/FloatExp.h"

#include <mpfr.h>

#include <cstdint>
#include <string>

class MpfrNumber {
public:
    explicit MpfrNumber(long bits) { mpfr_init2(value, bits); }
    ~MpfrNumber() { mpfr_clear(value); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;

    mpfr_ptr get() { return value; }
    mpfr_srcptr get() const { return value; }
    long bits() const { return static_cast<long>(mpfr_get_prec(value)); }

    // Decimal text, rounded to nearest; false when it does not parse.
    bool set(const std::string& decimal) {
        return mpfr_set_str(value, decimal.c_str(), 10, MPFR_RNDN) == 0;
    }

private:
    mpfr_t value;
};

// An MPFR value rounded to a double mantissa with its own exponent: exact
// in range wherever the value lies.
inline FloatExp toFloatExp(mpfr_srcptr value) {
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, value, MPFR_RNDN);
    return FloatExp(mantissa, static_cast<std::int32_t>(exponent));
}
