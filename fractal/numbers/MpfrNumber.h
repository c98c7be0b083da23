// An MPFR number that frees itself.
#pragma once

#include "fractal/numbers/FloatExp.h"

#include <mpfr.h>

#include <cstddef>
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

// MPFR keeps caches per thread, which outlive a thread of its own that
// computes with it: one of these on such a thread's stack frees them when
// the work returns.
struct MpfrThreadCaches {
    MpfrThreadCaches() = default;
    MpfrThreadCaches(const MpfrThreadCaches&) = delete;
    MpfrThreadCaches& operator=(const MpfrThreadCaches&) = delete;
    ~MpfrThreadCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

// An MPFR value rounded to a double mantissa with its own exponent: exact
// in range wherever the value lies.
inline FloatExp toFloatExp(mpfr_srcptr value) {
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, value, MPFR_RNDN);
    return FloatExp(mantissa, static_cast<std::int32_t>(exponent));
}

// Decimal text of an MPFR value ("1.25e-3": one digit before the point),
// rounded to `digits` significant digits; by default those that read back
// to it at its precision.
inline std::string decimalText(mpfr_srcptr value, std::size_t digits = 0) {
    if (mpfr_zero_p(value))
        return "0";
    mpfr_exp_t exponent = 0;
    char* written = mpfr_get_str(nullptr, &exponent, 10, digits, value, MPFR_RNDN);
    std::string text = written;
    mpfr_free_str(written);
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    // mpfr_get_str gives 0.DIGITS x 10^exponent.
    std::string out = negative ? "-" : "";
    out += text[0];
    if (text.size() > 1)
        out += "." + text.substr(1);
    out += "e" + std::to_string(static_cast<long long>(exponent) - 1);
    return out;
}
