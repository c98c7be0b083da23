// The zoom and pan commands on a view of exact decimal numbers.
#include "fractal/precise/PreciseSteering.h"

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A decimal number as its digits (no leading zeros) and the power of ten of
// the last one.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

DecimalDigits digitsOf(const std::string& text) {
    DecimalDigits d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    long long fraction = 0;
    bool point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        d.digits += text[i];
        fraction += point;
    }
    const long long written = i < text.size() ? std::strtoll(text.c_str() + i + 1, nullptr, 10) : 0;
    d.exponent = written - fraction;
    d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
    return d;
}

// The digits times a one-digit factor, exactly.
std::string timesDigit(const std::string& digits, int factor) {
    std::string out(digits.size() + 1, '0');
    int carry = 0;
    for (std::size_t k = digits.size(); k-- > 0;) {
        const int v = (digits[k] - '0') * factor + carry;
        out[k + 1] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    out[0] = static_cast<char>('0' + carry);
    return out.erase(0, std::min(out.find_first_not_of('0'), out.size()));
}

// Twice or half a decimal number, exactly: half is five times a tenth, so
// a halving adds at most one digit.
std::string scaledByTwo(const std::string& text, bool doubled) {
    DecimalDigits d = digitsOf(text);
    if (d.digits.empty())
        return "0";
    d.digits = timesDigit(d.digits, doubled ? 2 : 5);
    d.exponent -= doubled ? 0 : 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    return (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
}

// The extent scaled by an exact power of two: the width halves or doubles,
// or the zoom doubles or halves.
void scaleExtent(PreciseView& view, bool zoomIn) {
    if (view.zoom.empty())
        view.viewWidth = scaledByTwo(view.viewWidth, !zoomIn);
    else
        view.zoom = scaledByTwo(view.zoom, zoomIn);
}

// Bits for a centre of the view on the render grid: those of a texel below
// the centre's scale, and 64 more. Digits the centre carries beyond that
// lie below 2^-64 of a texel.
long centreBits(const PreciseView& view) {
    const PreciseScale scale = preciseScale(view, renderGrid);
    const double texelBits = std::log2(centreMagnitude(view)) -
                             std::log2(std::fabs(scale.step.mantissa)) - scale.step.exponent;
    return static_cast<long>(std::ceil(std::max(texelBits, 0.0))) + 64;
}

// The view's width on the render grid (square: 4 / Z for a zoom).
void widthOf(const PreciseView& view, MpfrNumber& width) { gridWidth(width, view, renderGrid); }

// centre + width * numerator / denominator, as decimal text.
std::string moved(const std::string& centre, const MpfrNumber& width, double numerator,
                  long denominator, long bits) {
    MpfrNumber c(bits), offset(bits);
    c.set(centre);
    mpfr_mul_d(offset.get(), width.get(), numerator, MPFR_RNDN);
    mpfr_div_si(offset.get(), offset.get(), denominator, MPFR_RNDN);
    mpfr_add(c.get(), c.get(), offset.get(), MPFR_RNDN);
    return decimalText(c.get());
}

} // namespace

PreciseView preciseViewOf(const View& view) {
    PreciseView p;
    p.centerX = exactDecimal(view.centerX);
    p.centerY = exactDecimal(view.centerY);
    p.viewWidth = exactDecimal(view.viewWidth);
    p.zoom.clear();
    p.juliaMode = view.juliaMode;
    p.juliaX = exactDecimal(view.juliaX);
    p.juliaY = exactDecimal(view.juliaY);
    p.colourMode = view.colourMode;
    p.paletteIndex = view.paletteIndex;
    p.style = view.style;
    p.fixedIterations = view.fixedIterations;
    p.iterationScale = view.iterationScale;
    p.bailout = view.bailout;
    return p;
}

namespace {

// The view zoomed 2x, its centre moved `toward` the pixel `at` by its
// offset from the frame's middle over `perWidth` frame widths of the
// view's old width.
PreciseView zoomedMoving(const PreciseView& view, PixelPoint at, FrameSize frame, bool zoomIn,
                         double toward, long perWidth) {
    const int w = std::max(frame.width, 1), h = std::max(frame.height, 1);
    PreciseView next = view;
    scaleExtent(next, zoomIn);
    const long bits = std::max(centreBits(view), centreBits(next));
    MpfrNumber width(bits);
    widthOf(view, width);
    const long denominator = perWidth * w;
    next.centerX = moved(view.centerX, width, toward * (2.0 * at.x - w), denominator, bits);
    next.centerY = moved(view.centerY, width, toward * (2.0 * at.y - h), denominator, bits);
    return next;
}

} // namespace

PreciseView zoomedAbout(const PreciseView& view, PixelPoint at, FrameSize frame, bool zoomIn) {
    return zoomedMoving(view, at, frame, zoomIn, 1.0, 2);
}

PreciseView zoomedKeeping(const PreciseView& view, PixelPoint at, FrameSize frame, bool zoomIn) {
    return zoomedMoving(view, at, frame, zoomIn, zoomIn ? 1.0 : -1.0, zoomIn ? 4 : 2);
}

PreciseView panned(const PreciseView& view, double dx, double dy, FrameSize frame) {
    const int w = std::max(frame.width, 1), h = std::max(frame.height, 1);
    PreciseView next = view;
    const long bits = centreBits(view);
    MpfrNumber width(bits);
    widthOf(view, width);
    next.centerX = moved(view.centerX, width, dx, 1, bits);
    // A height is h / w widths.
    next.centerY = moved(view.centerY, width, dy * h, w, bits);
    return next;
}

double widthsBetween(const std::string& a, const std::string& b, const PreciseView& view) {
    const long bits = centreBits(view);
    MpfrNumber x(bits), y(bits), width(bits);
    x.set(a);
    y.set(b);
    widthOf(view, width);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_div(x.get(), x.get(), width.get(), MPFR_RNDN);
    return mpfr_get_d(x.get(), MPFR_RNDN);
}

bool withinDeepLimit(const PreciseView& view) {
    return preciseScale(view, renderGrid).log10Width >= deepestLog10Width;
}

PreciseView byWidth(const PreciseView& view, FrameSize frame) {
    if (view.zoom.empty())
        return view;
    PreciseView next = view;
    const long bits = centreBits(view) + 64;
    MpfrNumber width(bits);
    widthOf(view, width);
    mpfr_mul_si(width.get(), width.get(), std::max(frame.width, 1), MPFR_RNDN);
    mpfr_div_si(width.get(), width.get(), std::max(frame.height, 1), MPFR_RNDN);
    next.viewWidth = decimalText(width.get());
    next.zoom.clear();
    return next;
}
