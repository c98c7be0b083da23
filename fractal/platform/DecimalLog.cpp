// glibc's decimal logarithm, rebuilt over whatever natural logarithm the C runtime has.
#include "fractal/platform/DecimalLog.h"

#include <cstdint>
#include <cstring>

namespace {

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double withHighWord(double x, uint32_t high) {
    const uint64_t b = (uint64_t{high} << 32) | (bitsOf(x) & 0xffffffffu);
    double r;
    std::memcpy(&r, &b, sizeof r);
    return r;
}

} // namespace

// Splits x into 2^y * m, so std::log sees only the reduced m.
double log10OverLog(double x) {
    const double two54 = 1.80143985094819840000e+16;
    const double ivln10 = 4.34294481903251816668e-01;
    const double log10_2hi = 3.01029995663611771306e-01;
    const double log10_2lo = 3.69423907715893078616e-13;
    int32_t high = static_cast<int32_t>(bitsOf(x) >> 32);
    const uint32_t low = static_cast<uint32_t>(bitsOf(x));
    int32_t k = 0;
    if (high < 0x00100000) { // zero, negative or subnormal
        if (((high & 0x7fffffff) | static_cast<int32_t>(low != 0)) == 0)
            return -two54 / std::fabs(x);
        // 0 / 0: negative input gives NaN.
        if (high < 0)
            return (x - x) / (x - x);
        // A subnormal's exponent field doesn't give its magnitude; scaling by 2^54 normalises it,
        // and k takes the 54 back.
        k -= 54;
        x *= two54;
        high = static_cast<int32_t>(bitsOf(x) >> 32);
    }
    if (high >= 0x7ff00000)
        return x + x;
    k += (high >> 20) - 1023;
    // 1 for negative k, which puts m in [0.5, 1) instead of [1, 2): 0.25 has k = -2, so y = -1, m
    // = 0.5. Both terms then share a sign and never cancel.
    const int32_t i = static_cast<int32_t>((static_cast<uint32_t>(k) & 0x80000000u) >> 31);
    const double y = static_cast<double>(k + i);
    x = withHighWord(x, static_cast<uint32_t>((high & 0x000fffff) | ((0x3ff - i) << 20)));
    // The small terms are summed first, so log10_2lo isn't rounded away against the large product.
    const double z = y * log10_2lo + ivln10 * std::log(x);
    return z + y * log10_2hi;
}
