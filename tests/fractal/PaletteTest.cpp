// The palettes: the three generators, the HSV conversion and the fixed colours.
#include "fractal/Palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Channels are int, so the expected value in a failed check prints as a number and not as a
// character.
struct Rgb {
    int r, g, b;
};

// Each byte starts as the fill, so a byte that still holds it afterwards was left alone by
// generatePalette, unless the generator happened to write that same value.
std::vector<PaletteEntry> generated(int paletteIndex, unsigned char fill = 0x5a) {
    std::vector<PaletteEntry> palette(paletteSize, PaletteEntry{fill, fill, fill, fill});
    generatePalette(paletteIndex, palette.data());
    return palette;
}

void expectEntry(const std::vector<PaletteEntry>& palette, int index, Rgb expected) {
    const std::size_t i = static_cast<std::size_t>(index);
    EXPECT_EQ(palette[i].red, expected.r) << "entry " << i;
    EXPECT_EQ(palette[i].green, expected.g) << "entry " << i;
    EXPECT_EQ(palette[i].blue, expected.b) << "entry " << i;
}

// The arguments are cut to bytes, so they must lie in 0 to 255. The fourth byte of the output
// starts as 0x77 to show that only three bytes are written.
Rgb convert(int hue, int saturation, int value) {
    const unsigned char hsv[3] = {static_cast<unsigned char>(hue),
                                  static_cast<unsigned char>(saturation),
                                  static_cast<unsigned char>(value)};
    unsigned char rgb[4] = {1, 2, 3, 0x77};
    hsvToRgb(hsv, rgb);
    EXPECT_EQ(rgb[3], 0x77) << "hsvToRgb wrote a fourth byte";
    return Rgb{rgb[0], rgb[1], rgb[2]};
}

// Twice the distance to the nearest multiple of 256, capped at 255: entry 128 would give 256, and
// entry 1000 lies 24 below 1024, which gives 48.
TEST(Palette, GreyRampClimbsAndFallsEvery256Entries) {
    const auto palette = generated(0);
    const struct {
        int i, v;
    } cases[] = {{0, 0},   {1, 2},   {64, 128},  {127, 254}, {128, 255}, {129, 254},
                 {255, 2}, {256, 0}, {384, 255}, {640, 255}, {1023, 2},  {1000, 48}};
    for (const auto& c : cases)
        expectEntry(palette, c.i, {c.v, c.v, c.v});
}

// The values fit (sin(a) + 1) * 128 cut to a whole number, a quarter turn per 256 entries, with
// green 120 and blue 240 degrees ahead of red. Entry 0 has green 238.85, stored as 238.
TEST(Palette, RgbWaveEntries) {
    const auto palette = generated(2);
    const struct {
        int i;
        Rgb rgb;
    } cases[] = {
        {0, {128, 238, 17}},
        {256, {255, 64, 63}}, // red's (sin(a) + 1) * 128 lies just below 256
        {512, {128, 17, 238}},
        {768, {0, 191, 192}},
    };
    for (const auto& c : cases)
        expectEntry(palette, c.i, c.rgb);
}

TEST(Palette, HsvWaveEntries) {
    const auto palette = generated(1);
    expectEntry(palette, 0, {95, 190, 192}); // hue, saturation, value bytes 128, 128, 192
    // Hue byte 128 is 180.7 degrees, just inside sector 3, so red is p = 192 * (1 - 128 / 255) =
    // 95.6, cut to 95.
    EXPECT_EQ(convert(128, 128, 192).r, 95);
    expectEntry(palette, 768, {192, 192, 192});
    // Entries 748 to 788 have saturation byte 0: all three channels equal.
    for (std::size_t i = 748; i <= 788; ++i) {
        EXPECT_EQ(palette[i].red, palette[i].green) << i;
        EXPECT_EQ(palette[i].red, palette[i].blue) << i;
    }
    // The grey run ends 20 entries either side of 768: there (sin(a) + 1) * 128 is 0.96 and cuts
    // to 0, while at 21 entries it is 1.06, and saturation 1 already separates the channels.
    EXPECT_FALSE(palette[747].red == palette[747].green && palette[747].green == palette[747].blue);
    EXPECT_FALSE(palette[789].red == palette[789].green && palette[789].green == palette[789].blue);
}

// A hue byte divided by 42.5 gives the sector and the fraction f within it. Byte 20 gives sector 0
// and f = 0.47, so t = 255 * 0.47 = 120; byte 43 gives 1.012, just into sector 1, so q = 252.
TEST(Palette, HsvToRgbSectors) {
    const struct {
        int h, s, v;
        Rgb rgb;
    } cases[] = {
        {255, 255, 255, {255, 0, 0}}, // hue byte 255 is exactly 360: hue 0
        {0, 255, 255, {255, 0, 0}},
        {85, 255, 255, {0, 255, 0}},      // 120 degrees: exactly on a sector boundary
        {170, 255, 255, {0, 0, 255}},     // 240 degrees
        {20, 255, 255, {255, 120, 0}},    // sector 0: V, t, p
        {43, 255, 255, {252, 255, 0}},    // sector 1: q, V, p
        {100, 128, 200, {99, 200, 135}},  // sector 2: p, V, t
        {150, 255, 128, {0, 60, 128}},    // sector 3: p, q, V
        {200, 100, 255, {225, 155, 255}}, // sector 4: t, p, V
        {230, 255, 255, {255, 0, 150}},   // sector 5: V, p, q
        {0, 0, 255, {255, 255, 255}},     // saturation 0: grey of the value
        {100, 0, 255, {255, 255, 255}},
        {255, 0, 255, {255, 255, 255}},
        {37, 0, 128, {128, 128, 128}},
        {37, 255, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Rgb rgb = convert(c.h, c.s, c.v);
        EXPECT_EQ(rgb.r, c.rgb.r) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(rgb.g, c.rgb.g) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(rgb.b, c.rgb.b) << c.h << " " << c.s << " " << c.v;
    }
}

TEST(Palette, FixedColoursFollowEveryGeneratorWithTheirFourthBytes) {
    // Row k is the entry at generatedColours + k, its bytes in the order red, green, blue, fourth.
    const unsigned char expected[8][4] = {{0, 0, 0, 0},     {0, 221, 221, 204}, {0, 255, 0, 0},
                                          {0, 255, 255, 0}, {0, 0, 255, 0},     {0, 0, 255, 255},
                                          {0, 0, 0, 255},   {0, 255, 0, 255}};
    for (int generator : {0, 1, 2, 3, -1}) {
        // The fill 0xee occurs nowhere in the expected table, so a fixed entry that was not
        // written fails, also for the indices 3 and -1 that select no generator.
        const auto palette = generated(generator, 0xee);
        for (int k = 0; k < 8; ++k) {
            const PaletteEntry& e = palette[static_cast<std::size_t>(generatedColours + k)];
            EXPECT_EQ(e.red, expected[k][0]) << generator << " " << k;
            EXPECT_EQ(e.green, expected[k][1]) << generator << " " << k;
            EXPECT_EQ(e.blue, expected[k][2]) << generator << " " << k;
            EXPECT_EQ(e.fourth, expected[k][3]) << generator << " " << k;
        }
    }
}

// Callers' fourth bytes survive in the generated range, in contrast to the fixed entries behind
// it, whose fourth bytes are written.
TEST(Palette, GeneratorsLeaveTheFourthByteOfGeneratedEntries) {
    for (int generator : {0, 1, 2}) {
        const auto palette = generated(generator, 0xab);
        for (std::size_t i = 0; i < generatedColours; ++i)
            ASSERT_EQ(palette[i].fourth, 0xab) << "generator " << generator << ", entry " << i;
    }
}

TEST(Palette, IndexOutsideTheGeneratorsChangesNoGeneratedEntry) {
    for (int generator : {3, -1, 1000}) {
        // A real palette rather than a uniform fill is the starting point, so a stray write by the
        // second call shows against varied colours. The fixed entries stay out of the comparison
        // because that call writes them again.
        std::vector<PaletteEntry> palette = generated(2);
        const std::vector<PaletteEntry> before = palette;
        generatePalette(generator, palette.data());
        for (std::size_t i = 0; i < generatedColours; ++i) {
            ASSERT_EQ(palette[i].red, before[i].red) << i;
            ASSERT_EQ(palette[i].green, before[i].green) << i;
            ASSERT_EQ(palette[i].blue, before[i].blue) << i;
        }
    }
}

} // namespace
