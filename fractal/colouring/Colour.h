// Colours in linear light, and their conversion from and to sRGB.
#pragma once

// Channels in linear light, 0 to 1: the space in which colours are mixed,
// shaded and averaged.
struct LinearColour {
    float red = 0.0f, green = 0.0f, blue = 0.0f;
};

// An sRGB colour as stored in files and shown: channels 0 to 1.
struct SrgbColour {
    float red = 0.0f, green = 0.0f, blue = 0.0f;
};

// The sRGB transfer function and its inverse, per channel.
float srgbToLinear(float c);
float linearToSrgb(float c);

LinearColour toLinear(const SrgbColour& c);
SrgbColour toSrgb(const LinearColour& c);

// A linear channel as an sRGB byte, rounded to nearest; channels outside
// 0 to 1 are held to them.
unsigned char srgbByte(float linear);
