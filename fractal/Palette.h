// Palettes: the 1032 colours that palette indexes select.
#pragma once

// Memory order red, green, blue and a fourth byte that is never shown: the
// renderer forces it to 255 (opaque) when it copies an entry into a surface.
struct PaletteEntry {
    unsigned char red, green, blue, fourth;
};

constexpr int generatedColours = 1024;
constexpr int paletteSize = 1032; // 1024 generated, then 8 fixed colours
constexpr int paletteCount = 3;   // grey ramp, HSV wave, RGB wave

extern const PaletteEntry fixedColours[8];

// hsv: hue, saturation, value bytes. rgb: receives exactly three bytes.
void hsvToRgb(const unsigned char* hsv, unsigned char* rgb);

// Fills entries 0..1023 from generator `paletteIndex` (none for an index
// outside 0..2, leaving them as they were) and copies the fixed colours into
// 1024..1031.
void generatePalette(int paletteIndex, PaletteEntry* palette);
