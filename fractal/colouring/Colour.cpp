// The sRGB transfer function (IEC 61966-2-1) and its inverse.
#include "fractal/colouring/Colour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double decoded(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double encoded(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The linear values at which the byte steps up: byte b begins where the
// encoded value reaches (b - 0.5) / 255. Counting the thresholds passed
// rounds to nearest exactly as the formula would, without a pow per call.
using Thresholds = std::array<double, 255>;

Thresholds byteThresholds() {
    Thresholds thresholds{};
    for (std::size_t b = 1; b <= thresholds.size(); ++b)
        thresholds[b - 1] = decoded((static_cast<double>(b) - 0.5) / 255.0);
    return thresholds;
}

} // namespace

float srgbToLinear(float c) { return static_cast<float>(decoded(c)); }

float linearToSrgb(float c) { return static_cast<float>(encoded(c)); }

LinearColour toLinear(const SrgbColour& c) {
    return {srgbToLinear(c.red), srgbToLinear(c.green), srgbToLinear(c.blue)};
}

SrgbColour toSrgb(const LinearColour& c) {
    return {linearToSrgb(c.red), linearToSrgb(c.green), linearToSrgb(c.blue)};
}

unsigned char srgbByte(float linear) {
    static const Thresholds thresholds = byteThresholds();
    if (std::isnan(linear))
        return 0;
    const auto passed =
        std::upper_bound(thresholds.begin(), thresholds.end(), static_cast<double>(linear)) -
        thresholds.begin();
    return static_cast<unsigned char>(passed);
}
