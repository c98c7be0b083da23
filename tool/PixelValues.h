// What the renderer carries of each pixel from its evaluation to the files.
#pragma once

#include "fractal/colouring/Colour.h"
#include "fractal/colouring/TexelData.h"

#include <cstdint>
#include <cstring>

// Ints, so that the bands and the cluster's messages carry every kind
// alike. In the compact form a pixel is one value, its palette index or
// its colour packed as 0xRRGGBB, the one sample a plain 8-bit PNG needs.
// Otherwise it is its colour in linear light, three floats, the mean of
// its samples; and, where the output keeps the escape data, the texel
// data of its middle sample after them.
struct PixelLayout {
    int samples = 1; // along each side of the pixel
    bool linear = false;
    bool withData = false;
    // The gradient read between its entries: for outputs of more than a
    // byte a channel, whose levels would show the table's steps. An 8-bit
    // output reads the entries themselves, as one sample a pixel does.
    bool interpolated = false;
    Needs dataNeeds = 0; // what the kept data must hold beyond the count

    static constexpr int colourValues = 3;
    static constexpr int dataValues = 5;

    int valuesPerPixel() const { return linear ? colourValues + (withData ? dataValues : 0) : 1; }
    // The sample, along each side, whose data a pixel keeps: the middle one
    // for an odd count, just past the middle for an even one.
    int middleSample() const { return samples / 2; }
};

namespace pixelvalues {

inline int bitsOf(float value) {
    int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatOf(int bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void putColour(int* pixel, const LinearColour& c) {
    pixel[0] = bitsOf(c.red);
    pixel[1] = bitsOf(c.green);
    pixel[2] = bitsOf(c.blue);
}

inline LinearColour colourOf(const int* pixel) {
    return {floatOf(pixel[0]), floatOf(pixel[1]), floatOf(pixel[2])};
}

inline void putData(int* pixel, const TexelData& t) {
    int* d = pixel + PixelLayout::colourValues;
    d[0] = static_cast<int>(t.count);
    d[1] = bitsOf(t.fraction);
    d[2] = bitsOf(t.deX);
    d[3] = bitsOf(t.deY);
    d[4] = bitsOf(t.phase);
}

inline TexelData dataOf(const int* pixel) {
    const int* d = pixel + PixelLayout::colourValues;
    TexelData t;
    t.count = static_cast<std::uint32_t>(d[0]);
    t.fraction = floatOf(d[1]);
    t.deX = floatOf(d[2]);
    t.deY = floatOf(d[3]);
    t.phase = floatOf(d[4]);
    return t;
}

} // namespace pixelvalues
