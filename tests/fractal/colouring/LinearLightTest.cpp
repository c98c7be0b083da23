// Samples averaged in linear light, and 16-bit sRGB.
#include "fractal/colouring/LinearLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// An 8-bit colour keeps its value through linear light, at 8 bits and at
// 16: a palette's colour is the same colour in a 16-bit file.
TEST(LinearLight, EveryByteComesBackAsItselfAndAsItsWord) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(srgbByte(linearOfByte(byte)), byte);
        EXPECT_EQ(srgbWord(linearOfByte(byte)), b * 257);
    }
}

TEST(LinearLight, WordsRoundTheTransferFunctionToNearest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float linear;
        unsigned word;
    } cases[] = {
        {0.0f, 0},
        {-1.0f, 0},
        {nan, 0},
        {1.0f, 65535},
        {2.0f, 65535},
        // Below the linear segment's end, sRGB is 12.92 times linear.
        {0.001f, static_cast<unsigned>(std::lround(0.001 * 12.92 * 65535))},
        {0.5f,
         static_cast<unsigned>(std::lround((1.055 * std::pow(0.5, 1 / 2.4) - 0.055) * 65535))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(srgbWord(c.linear), c.word) << c.linear;
    unsigned previous = 0;
    for (int k = 0; k <= 4096; ++k) {
        const unsigned w = srgbWord(static_cast<float>(k) / 4096.0f);
        EXPECT_GE(w, previous);
        previous = w;
    }
}

// Black and white average to the linear middle, far lighter in sRGB than
// the bytes' own middle: averaging bytes would darken every edge.
TEST(LinearLight, TheMeanOfSamplesIsTakenInLinearLight) {
    LinearSum sum;
    sum.add(linearOfBytes(0, 0, 0));
    sum.add(linearOfBytes(255, 255, 255));
    const LinearColour mean = sum.mean(2);
    EXPECT_FLOAT_EQ(mean.red, 0.5f);
    EXPECT_EQ(srgbByte(mean.green), 188);
}

} // namespace
