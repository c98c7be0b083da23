// A view whose numbers are exact decimal text: any depth, nothing rounded before a computation needs it.
#include "fractal/precise/PreciseView.h"

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseWidth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Significant decimal digits of a number's mantissa as written.
long digitsOf(const std::string& text) {
    long digits = 0;
    for (char c : text) {
        if (c == 'e' || c == 'E')
            break;
        digits += c >= '0' && c <= '9';
    }
    return digits;
}

double log2Of(const FloatExp& value) {
    return std::log2(std::fabs(value.mantissa)) + value.exponent;
}

} // namespace

PreciseScale preciseScale(const PreciseView& view, GridSize grid) {
    MpfrNumber width(80), step(80);
    gridWidth(width, view, grid);
    mpfr_div_si(step.get(), width.get(), grid.columns, MPFR_RNDN);
    MpfrNumber log10Width(80);
    mpfr_log10(log10Width.get(), width.get(), MPFR_RNDN);
    return PreciseScale{toFloatExp(width.get()), toFloatExp(step.get()),
                        mpfr_get_d(log10Width.get(), MPFR_RNDN)};
}

View plainView(const PreciseView& p, GridSize grid) {
    View v;
    v.centerX = std::strtod(p.centerX.c_str(), nullptr);
    v.centerY = std::strtod(p.centerY.c_str(), nullptr);
    v.viewWidth = p.zoom.empty() ? std::strtod(p.viewWidth.c_str(), nullptr)
                                 : preciseScale(p, grid).width.toDouble();
    v.juliaMode = p.juliaMode;
    v.juliaX = std::strtod(p.juliaX.c_str(), nullptr);
    v.juliaY = std::strtod(p.juliaY.c_str(), nullptr);
    v.colourMode = p.colourMode;
    v.paletteIndex = p.paletteIndex;
    v.style = p.style;
    v.iterationScale = p.iterationScale;
    v.bailout = p.bailout;
    v.fixedIterations = static_cast<int>(std::min<long long>(p.fixedIterations, 4096));
    return v;
}

bool needsDeepEngine(const PreciseView& view, GridSize grid) {
    // The point evaluator's pictures agree with an exact computation while
    // a texel is wider than 2^-switchStepBits of the centre's own size (or
    // of 1 near the origin). A limit beyond the point evaluator's 4096 needs
    // the deep engine too.
    const PreciseScale scale = preciseScale(view, grid);
    const double switchLog2 = std::log2(centreMagnitude(view)) - switchStepBits;
    return log2Of(scale.step) < switchLog2 || view.fixedIterations > 4096;
}

double centreMagnitude(const PreciseView& view) {
    return std::max({std::fabs(std::strtod(view.centerX.c_str(), nullptr)),
                     std::fabs(std::strtod(view.centerY.c_str(), nullptr)), 1.0});
}

long long iterationLimitFor(const PreciseView& view, GridSize grid) {
    if (view.fixedIterations > 0)
        return std::min(view.fixedIterations, maxIterationLimit);
    if (!needsDeepEngine(view, grid))
        return plainView(view, grid).iterationLimit();
    return clampedIterationLimit(-preciseScale(view, grid).log10Width * view.iterationScale,
                                 maxIterationLimit);
}

long referencePrecision(const PreciseView& view, GridSize grid) {
    const PreciseScale scale = preciseScale(view, grid);
    // A step beyond the double exponent's reach (an empty or an absurdly
    // deep view) is held to a bound rather than converted out of range.
    const double stepBits = std::min(std::max(-log2Of(scale.step), 0.0), 1e9);
    const long texelBits = static_cast<long>(std::ceil(stepBits)) + 2;
    const long digits = std::max({digitsOf(view.centerX), digitsOf(view.centerY),
                                  view.juliaMode ? digitsOf(view.juliaX) : 0L,
                                  view.juliaMode ? digitsOf(view.juliaY) : 0L});
    const long digitBits = static_cast<long>(std::ceil(3.33 * static_cast<double>(digits)));
    return std::max(texelBits, digitBits) + 64;
}

void gridWidth(MpfrNumber& width, const PreciseView& view, GridSize grid) {
    if (view.zoom.empty()) {
        width.set(view.viewWidth);
        return;
    }
    MpfrNumber zoom(width.bits());
    zoom.set(view.zoom);
    mpfr_ui_div(width.get(), 4, zoom.get(), MPFR_RNDN);
    mpfr_mul_si(width.get(), width.get(), grid.columns, MPFR_RNDN);
    mpfr_div_si(width.get(), width.get(), grid.rows, MPFR_RNDN);
}

// 767 significant digits hold any double; the zeros after the last one
// that counts are dropped.
std::string exactDecimal(double value) {
    char text[800];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 766);
    std::string s(text, result.ptr);
    const std::size_t e = s.find('e');
    std::size_t last = e;
    while (last > 0 && s[last - 1] == '0')
        --last;
    if (last > 0 && s[last - 1] == '.')
        --last;
    return s.substr(0, last) + s.substr(e);
}
