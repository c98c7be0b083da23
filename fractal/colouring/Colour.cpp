// The sRGB transfer function (IEC 61966-2-1) and its inverse.
#include "fractal/colouring/Colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Where the count starts for a channel in (0, 1): floats that share their
// exponent and top eight mantissa bits form a bucket, and each bucket holds
// the byte of its smallest float. A bucket spans 2^-8 of its values or
// less, and a byte's step at least 0.0089 of them (2.4 / 255 / 1.055 at
// full brightness, more below), so counting on from there passes at most
// one threshold: the same count without the branchy binary search, which
// took most of a recolouring's time.
constexpr int bucketShift = 15;
constexpr std::uint32_t oneBits = 0x3F800000u; // 1.0f

struct ByteSearch {
    Thresholds thresholds = byteThresholds();
    std::vector<unsigned char> start = std::vector<unsigned char>(oneBits >> bucketShift);

    ByteSearch() {
        for (std::size_t k = 0; k < start.size(); ++k) {
            float smallest;
            const auto bits = static_cast<std::uint32_t>(k << bucketShift);
            std::memcpy(&smallest, &bits, sizeof smallest);
            start[k] =
                static_cast<unsigned char>(std::upper_bound(thresholds.begin(), thresholds.end(),
                                                            static_cast<double>(smallest)) -
                                           thresholds.begin());
        }
    }
};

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
    // Never destroyed: a thread still colouring as the program ends (the
    // viewer's refinement, stopped by an exit handler that runs after the
    // destructors of statics made later than it) must still find it.
    static const ByteSearch& search = *new ByteSearch;
    // NaN fails both tests; every threshold lies inside (0, 1).
    if (!(linear > 0.0f))
        return 0;
    if (!(linear < 1.0f))
        return 255;
    std::uint32_t bits;
    std::memcpy(&bits, &linear, sizeof bits);
    std::size_t passed = search.start[bits >> bucketShift];
    const double value = linear;
    while (passed < search.thresholds.size() && search.thresholds[passed] <= value)
        ++passed;
    return static_cast<unsigned char>(passed);
}
