// Samples averaged in linear light, and colours written at 16 bits a channel.
#pragma once

#include "fractal/colouring/Colour.h"

#include <cstdint>

// The linear value of an sRGB byte: what a palette colour or an 8-bit
// sample adds to an average. A table, so that a poster's millions of
// samples cost no pow each.
float linearOfByte(unsigned char byte);

// The linear colour of a palette entry or a packed 0xRRGGBB colour.
LinearColour linearOfBytes(unsigned char red, unsigned char green, unsigned char blue);

// A linear channel as a 16-bit sRGB value, rounded to nearest; channels
// outside 0 to 1 are held to them. An sRGB byte b decoded by linearOfByte
// comes back as b * 257, so an 8-bit colour is the same colour at 16 bits.
std::uint16_t srgbWord(float linear);

// A running sum of samples' linear colours.
struct LinearSum {
    double red = 0.0, green = 0.0, blue = 0.0;

    void add(const LinearColour& c) {
        red += c.red;
        green += c.green;
        blue += c.blue;
    }
    LinearColour mean(int count) const {
        const double n = count;
        return {static_cast<float>(red / n), static_cast<float>(green / n),
                static_cast<float>(blue / n)};
    }
};
