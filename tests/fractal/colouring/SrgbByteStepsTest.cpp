// A linear channel's sRGB byte at the exact floats where it steps, and between them, against the published transfer function.
#include "fractal/colouring/Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// IEC 61966-2-1 in doubles, as COLOURING.md gives it.
double decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encode(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

float ofBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Byte b begins where the encoded value reaches (b - 0.5) / 255: at the
// first float that reaches that linear value, with b - 1 on the float
// before it. Every one of the 255 steps, from the darkest to the last.
TEST(SrgbByteSteps, EachByteBeginsAtTheFirstFloatPastItsThreshold) {
    for (int b = 1; b <= 255; ++b) {
        SCOPED_TRACE(b);
        const double threshold = decode((b - 0.5) / 255.0);
        float first = static_cast<float>(threshold);
        if (static_cast<double>(first) < threshold)
            first = std::nextafter(first, 2.0f);
        else
            while (static_cast<double>(std::nextafter(first, 0.0f)) >= threshold)
                first = std::nextafter(first, 0.0f);
        EXPECT_EQ(srgbByte(first), b);
        EXPECT_EQ(srgbByte(std::nextafter(first, 0.0f)), b - 1);
    }
}

// Between the steps, over floats spread through (0, 1) by their bits (the
// tiny ones as densely as the bright ones), the byte is the encoded value
// rounded to nearest.
TEST(SrgbByteSteps, BetweenTheStepsTheByteIsTheEncodedValueRounded) {
    constexpr std::uint32_t oneBits = 0x3F800000u;
    int compared = 0, wrong = 0;
    for (std::uint32_t bits = 1; bits < oneBits; bits += 4093) {
        const float linear = ofBits(bits);
        const double scaled = encode(linear) * 255.0;
        // A value within reach of a half is the step test's to judge.
        if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-9)
            continue;
        ++compared;
        const int expected = static_cast<int>(std::floor(scaled + 0.5));
        if (srgbByte(linear) != expected && wrong++ < 5)
            ADD_FAILURE() << "linear " << linear << ": " << int(srgbByte(linear)) << ", not "
                          << expected;
    }
    EXPECT_GT(compared, 250000);
    EXPECT_EQ(wrong, 0);
}

} // namespace
