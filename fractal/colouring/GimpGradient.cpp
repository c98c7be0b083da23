// The colour of a GIMP gradient at a position: the segment's middle point, blend function and colour space.
#include "fractal/colouring/GimpGradient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
// GIMP's own: a segment or half segment narrower than this has no inside.
constexpr double epsilon = 1e-10;

// Piecewise linear through (0, 0), (middle, 0.5) and (1, 1); the other
// blends (but curved and step) shape this factor further.
double linearFactor(double middle, double x) {
    if (x <= middle)
        return middle < epsilon ? 0.0 : 0.5 * x / middle;
    const double rest = 1.0 - middle;
    return rest < epsilon ? 1.0 : 0.5 + 0.5 * (x - middle) / rest;
}

// x^(ln 0.5 / ln middle) passes 0.5 at the middle. GIMP holds only the
// low end; at a middle of 1 the exponent is infinite, so hold both.
double curvedFactor(double middle, double x) {
    const double m = std::clamp(middle, epsilon, 1.0 - epsilon);
    return std::pow(x, std::log(0.5) / std::log(m));
}

// The factor for x and the middle, both relative to the segment.
double blendFactor(SegmentBlend blend, double middle, double x) {
    switch (blend) {
    case SegmentBlend::linear: return linearFactor(middle, x);
    case SegmentBlend::curved: return curvedFactor(middle, x);
    case SegmentBlend::sine:
        return (std::sin(-pi / 2.0 + pi * linearFactor(middle, x)) + 1.0) / 2.0;
    case SegmentBlend::sphereIncreasing: {
        const double f = linearFactor(middle, x) - 1.0;
        return std::sqrt(1.0 - f * f);
    }
    case SegmentBlend::sphereDecreasing: {
        const double f = linearFactor(middle, x);
        return 1.0 - std::sqrt(1.0 - f * f);
    }
    case SegmentBlend::step: return x >= middle ? 1.0 : 0.0;
    }
    return 0.0;
}

struct Hsv {
    double hue, saturation, value; // hue in turns, [0, 1)
};

Hsv hsvOf(const SrgbColour& c) {
    const double r = c.red, g = c.green, b = c.blue;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double delta = high - low;
    // GIMP calls a colour this close to grey hueless.
    if (delta <= 0.0001)
        return {0.0, 0.0, high};
    double hue = r == high   ? (g - b) / delta
                 : g == high ? 2.0 + (b - r) / delta
                             : 4.0 + (r - g) / delta;
    if (hue < 0.0)
        hue += 6.0;
    return {hue / 6.0, delta / high, high};
}

SrgbColour rgbOf(const Hsv& c) {
    const double v = c.value, s = c.saturation;
    if (s <= 0.0)
        return {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v)};
    const double sixths = (c.hue >= 1.0 ? 0.0 : c.hue) * 6.0;
    const int sector = std::clamp(static_cast<int>(sixths), 0, 5);
    const double f = sixths - sector;
    const auto w = static_cast<float>(v * (1.0 - s)), q = static_cast<float>(v * (1.0 - s * f)),
               t = static_cast<float>(v * (1.0 - s * (1.0 - f))), u = static_cast<float>(v);
    const SrgbColour sectors[6] = {{u, t, w}, {q, u, w}, {w, u, t},
                                   {w, q, u}, {t, w, u}, {u, w, q}};
    return sectors[sector];
}

double mixed(double from, double to, double f) { return from + (to - from) * f; }

// The hue turned from `from` towards higher hues until `to`; equal hues
// turn a whole cycle, as in GIMP.
double hueCounterClockwise(double from, double to, double f) {
    if (from < to)
        return mixed(from, to, f);
    const double h = from + (1.0 - (from - to)) * f;
    return h > 1.0 ? h - 1.0 : h;
}

double hueClockwise(double from, double to, double f) {
    if (to < from)
        return mixed(from, to, f);
    const double h = from - (1.0 - (to - from)) * f;
    return h < 0.0 ? h + 1.0 : h;
}

SrgbColour colourOf(const GimpSegment& segment, double f) {
    const SrgbColour& l = segment.leftColour;
    const SrgbColour& r = segment.rightColour;
    if (segment.colouring == SegmentColouring::rgb)
        return {static_cast<float>(mixed(l.red, r.red, f)),
                static_cast<float>(mixed(l.green, r.green, f)),
                static_cast<float>(mixed(l.blue, r.blue, f))};
    const Hsv from = hsvOf(l), to = hsvOf(r);
    const double hue = segment.colouring == SegmentColouring::hsvCounterClockwise
                           ? hueCounterClockwise(from.hue, to.hue, f)
                           : hueClockwise(from.hue, to.hue, f);
    return rgbOf({hue, mixed(from.saturation, to.saturation, f), mixed(from.value, to.value, f)});
}

float held(float c) { return std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f); }

} // namespace

SrgbColour GimpGradient::colourAt(double x) const {
    if (segments.empty())
        return {};
    const double p = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    auto segment = std::lower_bound(segments.begin(), segments.end(), p,
                                    [](const GimpSegment& s, double q) { return s.right < q; });
    if (segment == segments.end())
        --segment;
    const double width = segment->right - segment->left;
    double middle = 0.5, relative = 0.5;
    if (width >= epsilon) {
        middle = (segment->middle - segment->left) / width;
        // Held, since neighbouring segments may leave a gap of rounding.
        relative = std::clamp((p - segment->left) / width, 0.0, 1.0);
    }
    const SrgbColour c = colourOf(*segment, blendFactor(segment->blend, middle, relative));
    return {held(c.red), held(c.green), held(c.blue)};
}
