// The three palette generators, the HSV conversion and the fixed colours.
#include "fractal/Palette.h"

#include <cmath>

// Fills a palette of 1032 entries: one of three generators writes the first 1024, and the fixed
// colours are copied in behind them. The grey ramp works in integers, while the two wave
// generators sample sines and bring them to bytes through toByte. The HSV wave also passes each
// entry through hsvToRgb, which can be called on its own too. Nothing is kept between calls, so
// the same index gives the same colours.
const PaletteEntry fixedColours[8] = {
    {0, 0, 0, 0},   {0, 221, 221, 204}, {0, 255, 0, 0}, {0, 255, 255, 0},
    {0, 0, 255, 0}, {0, 0, 255, 255},   {0, 0, 0, 255}, {0, 255, 0, 255},
};

namespace {

// Phases and steps come from 3.14159, not a more precise pi; these literals
// are the exact doubles of 3.14159/512, 3.14159/256, 3*3.14159/512,
// 2*3.14159/3 and 4*3.14159/3.
constexpr double step512 = 0.00613591796875;
constexpr double step256 = 0.0122718359375;
constexpr double hueStep = 0.018407753906249998;
constexpr double greenPhase = 2.094393333333333;
constexpr double bluePhase = 4.188786666666666;
constexpr double inv255 = 0.00392156862745098; // 1/255 as a double
constexpr double inv60 = 0.016666666666666666;

// Truncate toward zero, then clamp to a byte; clamping first gives the same
// result and never converts an out-of-range double.
unsigned char toByte(double v) {
    // Written as a negated comparison so that NaN gives 0 too, instead of reaching the cast to
    // int.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// A triangle wave repeated four times over the 1024 entries: t = 64 gives 128, t = 200 folds back
// to u = 56 and gives 112.
void greyRamp(PaletteEntry* palette) {
    for (int i = 0; i < generatedColours; ++i) {
        const int t = i % 256;
        const int u = t <= 128 ? t : 256 - t;
        int v = u * 256 / 128;
        // Only the peak needs this: t = 128 gives 256, which would wrap to 0 as a byte.
        if (v > 255)
            v = 255;
        const auto b = static_cast<unsigned char>(v);
        palette[i].red = palette[i].green = palette[i].blue = b;
    }
}

// Over the 1024 entries hue runs through three cycles, saturation one and value two. Value stays
// within 128..255, so no entry goes dark.
void hsvWave(PaletteEntry* palette) {
    for (int i = 0; i < generatedColours; ++i) {
        const unsigned char hsv[3] = {
            toByte((std::sin(i * hueStep) + 1.0) * 128.0),
            toByte((std::sin(i * step512) + 1.0) * 128.0),
            toByte((std::sin(i * step256) + 1.0) * 64.0 + 128.0),
        };
        // The three bytes land in red, green and blue because those members lie next to each other
        // in that order in PaletteEntry.
        hsvToRgb(hsv, &palette[i].red);
    }
}

// One sine cycle per channel over the 1024 entries, a third of a cycle apart: entry 0 is 128, 238,
// 17.
void rgbWave(PaletteEntry* palette) {
    for (int i = 0; i < generatedColours; ++i) {
        const double a = i * step512;
        palette[i].red = toByte((std::sin(a) + 1.0) * 128.0);
        palette[i].green = toByte((std::sin(a + greenPhase) + 1.0) * 128.0);
        palette[i].blue = toByte((std::sin(a + bluePhase) + 1.0) * 128.0);
    }
}

// Expects a channel within 0..1 and truncates: 0.5 gives 127, and a float just under n/255 gives n
// - 1.
unsigned char channelByte(float channel) {
    return static_cast<unsigned char>(static_cast<int>(static_cast<double>(channel) * 255.0));
}

} // namespace

// The hue circle is cut into six sectors of 60 degrees; in each, one channel holds v, one holds p
// and the third moves between them. Hue byte 100 is about 141.2 degrees, so sector 2 with f about
// 0.35: green is v, red is p and blue is t. The input is read in full before the output is
// written, so both may be the same array.
void hsvToRgb(const unsigned char* hsv, unsigned char* rgb) {
    const double h = (hsv[0] * 360) * inv255; // the product is an exact integer
    const double s = hsv[1] * inv255;
    const double v = hsv[2] * inv255;
    float red, green, blue;
    if (s == 0.0) {
        red = green = blue = static_cast<float>(v);
    } else {
        // Only hue byte 255 reaches 360 exactly; it is hue 0.
        const double h6 = h >= 360.0 ? 0.0 : h * inv60;
        const int sector = static_cast<int>(h6);
        const double f = h6 - sector;
        const float vf = static_cast<float>(v);
        const float p = static_cast<float>(v * (1.0 - s));
        const float q = static_cast<float>(v * (1.0 - s * f));
        const float t = static_cast<float>(v * (1.0 - s * (1.0 - f)));
        switch (sector) {
        case 0:
            red = vf;
            green = t;
            blue = p;
            break;
        case 1:
            red = q;
            green = vf;
            blue = p;
            break;
        case 2:
            red = p;
            green = vf;
            blue = t;
            break;
        case 3:
            red = p;
            green = q;
            blue = vf;
            break;
        case 4:
            red = t;
            green = p;
            blue = vf;
            break;
        // Sector 5, the last one, since h6 stays below 6.
        default:
            red = vf;
            green = p;
            blue = q;
            break;
        }
    }
    rgb[0] = channelByte(red);
    rgb[1] = channelByte(green);
    rgb[2] = channelByte(blue);
}

// The array must hold paletteSize entries. The generators leave the fourth byte of their entries
// as it was; the fixed colours are copied with theirs.
void generatePalette(int paletteIndex, PaletteEntry* palette) {
    switch (paletteIndex) {
    case 0: greyRamp(palette); break;
    case 1: hsvWave(palette); break;
    case 2: rgbWave(palette); break;
    default: break; // generated entries keep what they held
    }
    for (int k = 0; k < 8; ++k)
        palette[generatedColours + k] = fixedColours[k];
}
