// The zoom a saved location writes for a view's width: as few digits as give the width back.
#include "fractal/precise/ZoomText.h"

#include "fractal/numbers/MpfrNumber.h"

#include <algorithm>

namespace {

// Far more bits than a double's mantissa, so that the conversions here do
// not move it.
constexpr long workingBits = 160;

// 4 window.width / (value window.height): the zoom of a width, or the
// width of a zoom, which is the same formula.
void reciprocal(MpfrNumber& out, const MpfrNumber& value, FrameSize window) {
    mpfr_ui_div(out.get(), 4, value.get(), MPFR_RNDN);
    mpfr_mul_si(out.get(), out.get(), std::max(window.width, 1), MPFR_RNDN);
    mpfr_div_si(out.get(), out.get(), std::max(window.height, 1), MPFR_RNDN);
}

bool sameMantissa(const FloatExp& a, const FloatExp& b) {
    return a.mantissa == b.mantissa && a.exponent == b.exponent;
}

} // namespace

std::string zoomForWidth(const std::string& width, FrameSize window) {
    MpfrNumber given(workingBits), zoom(workingBits), candidate(workingBits), back(workingBits);
    given.set(width);
    reciprocal(zoom, given, window);
    const FloatExp target = toFloatExp(given.get());
    // 17 digits hold any double; a width that is not one (a deep view's
    // text) may need a few more before its rounding settles.
    constexpr std::size_t mostDigits = 40;
    for (std::size_t digits = 1; digits < mostDigits; ++digits) {
        const std::string text = decimalText(zoom.get(), digits);
        candidate.set(text);
        reciprocal(back, candidate, window);
        if (sameMantissa(toFloatExp(back.get()), target))
            return text;
    }
    return decimalText(zoom.get(), mostDigits);
}
