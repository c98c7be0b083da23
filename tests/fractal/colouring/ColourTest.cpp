// The sRGB transfer functions, the byte encoding and OKLab.
#include "fractal/colouring/Colour.h"
#include "fractal/colouring/OkLab.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Srgb, TransferFunctionValues) {
    const struct {
        float srgb, linear;
    } cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {0.04f, 0.003095975f}, // 0.04 / 12.92, on the linear part
        {0.5f, 0.2140411f},    // ((0.5 + 0.055) / 1.055)^2.4
        {0.7353569f, 0.5f},    // 1.055 * 0.5^(1 / 2.4) - 0.055
        {128.0f / 255.0f, 0.2158605f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(srgbToLinear(c.srgb), c.linear, 2e-7f) << c.srgb;
        EXPECT_NEAR(linearToSrgb(c.linear), c.srgb, 2e-7f) << c.linear;
    }
}

TEST(Srgb, BothPiecesMeetAtTheJunction) {
    // The two published pieces agree to about 1e-8 where they meet; a wrong
    // constant in either would leave a step. Inputs 2e-8 apart differ by
    // at most 12.92 times that on either side.
    EXPECT_NEAR(srgbToLinear(0.04044999f), srgbToLinear(0.04045001f), 1e-7f);
    EXPECT_NEAR(linearToSrgb(0.00313079f), linearToSrgb(0.00313081f), 1e-6f);
}

TEST(Srgb, ColourConversionsWorkPerChannel) {
    const LinearColour linear = toLinear(SrgbColour{0.5f, 0.04f, 1.0f});
    EXPECT_NEAR(linear.red, 0.2140411f, 2e-7f);
    EXPECT_NEAR(linear.green, 0.003095975f, 2e-7f);
    EXPECT_NEAR(linear.blue, 1.0f, 2e-7f);
    const SrgbColour back = toSrgb(linear);
    EXPECT_NEAR(back.red, 0.5f, 1e-6f);
    EXPECT_NEAR(back.green, 0.04f, 1e-6f);
    EXPECT_NEAR(back.blue, 1.0f, 1e-6f);
}

TEST(SrgbByte, EveryByteSurvivesARoundTrip) {
    for (int b = 0; b <= 255; ++b)
        EXPECT_EQ(srgbByte(srgbToLinear(static_cast<float>(b) / 255.0f)), b);
}

TEST(SrgbByte, RoundsToNearest) {
    for (int b : {0, 1, 10, 11, 127, 200, 254}) {
        const float below = srgbToLinear((static_cast<float>(b) + 0.45f) / 255.0f);
        const float above = srgbToLinear((static_cast<float>(b) + 0.55f) / 255.0f);
        EXPECT_EQ(srgbByte(below), b);
        EXPECT_EQ(srgbByte(above), b + 1);
    }
}

TEST(SrgbByte, HoldsChannelsOutsideTheRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float linear;
        int byte;
    } cases[] = {{-0.5f, 0},
                 {-inf, 0},
                 {1.5f, 255},
                 {inf, 255},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(srgbByte(c.linear), c.byte) << c.linear;
}

TEST(OkLab, PublishedValues) {
    const struct {
        LinearColour colour;
        OkLab expected;
    } cases[] = {
        // White is L = 1 with no hue: the matrices are normalised to that.
        {{1.0f, 1.0f, 1.0f}, {1.0, 0.0, 0.0}},
        // The sRGB primaries as CSS Color 4 lists them (oklab(62.8% 0.225 0.126) and so on).
        {{1.0f, 0.0f, 0.0f}, {0.62796, 0.22486, 0.12585}},
        {{0.0f, 1.0f, 0.0f}, {0.86644, -0.23389, 0.17950}},
        {{0.0f, 0.0f, 1.0f}, {0.45201, -0.03246, -0.31153}},
    };
    for (const auto& c : cases) {
        const OkLab lab = toOkLab(c.colour);
        // CSS derives its matrices through XYZ; they agree with Ottosson's to about 1e-4.
        EXPECT_NEAR(lab.lightness, c.expected.lightness, 3e-4);
        EXPECT_NEAR(lab.a, c.expected.a, 3e-4);
        EXPECT_NEAR(lab.b, c.expected.b, 3e-4);
    }
}

TEST(OkLab, GreysHaveTheCubeRootOfTheirLuminanceAsLightness) {
    // l = m = s = Y for a grey, and each row of the second matrix sums to
    // 1 or 0: L = Y^(1/3), a = b = 0.
    const OkLab lab = toOkLab({0.125f, 0.125f, 0.125f});
    EXPECT_NEAR(lab.lightness, 0.5, 1e-6);
    EXPECT_NEAR(lab.a, 0.0, 1e-6);
    EXPECT_NEAR(lab.b, 0.0, 1e-6);
}

TEST(OkLab, RoundTrip) {
    const LinearColour colours[] = {{0.0f, 0.0f, 0.0f},  {1.0f, 1.0f, 1.0f},    {1.0f, 0.0f, 0.0f},
                                    {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, 1.0f},    {0.8f, 0.3f, 0.05f},
                                    {0.01f, 0.5f, 0.9f}, {0.002f, 0.001f, 0.0f}};
    for (const LinearColour& c : colours) {
        const LinearColour back = fromOkLab(toOkLab(c));
        EXPECT_NEAR(back.red, c.red, 1e-5f);
        EXPECT_NEAR(back.green, c.green, 1e-5f);
        EXPECT_NEAR(back.blue, c.blue, 1e-5f);
    }
}

} // namespace
