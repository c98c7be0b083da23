// What the tests of single colourings share: a context over a gradient of distinct colours, and a texel's colour.
#pragma once

#include "fractal/colouring/Colourings.h"

#include <gtest/gtest.h>

#include <cstdint>

// Red, green and blue a third of the cycle apart, so that a wrong gradient
// position shows as a wrong colour; density and offset other than 1 and 0,
// so that a colouring that ignores them shows too.
inline Gradient fixtureGradient() {
    return Gradient::throughStops("fixture", {{0.0, {1.0f, 0.0f, 0.0f}},
                                              {1.0 / 3.0, {0.0f, 1.0f, 0.0f}},
                                              {2.0 / 3.0, {0.0f, 0.0f, 1.0f}}});
}

inline ColourStyle fixtureStyle() {
    ColourStyle style;
    style.density = 0.25;
    style.offset = 0.1;
    style.interior[0] = 0x20;
    style.interior[1] = 0x40;
    style.interior[2] = 0x60;
    return style;
}

inline TexelData escapedTexel(std::uint32_t count, float fraction, float deX = 0.0f,
                              float deY = 0.0f, float phase = 0.0f) {
    TexelData t;
    t.count = count;
    t.fraction = fraction;
    t.deX = deX;
    t.deY = deY;
    t.phase = phase;
    return t;
}

// The colouring named, which the table must hold.
inline const Colouring& colouringNamed(const char* name) {
    const Colouring* c = findColouring(name);
    if (!c)
        ADD_FAILURE() << "no colouring " << name << " in the table";
    static const Colouring none = {"", "", 0, nullptr, -1};
    return c && c->colour ? *c : none;
}

inline LinearColour colourOf(const Colouring& colouring, const TexelData& texel,
                             const ColourContext& context) {
    LinearColour colour{-1.0f, -1.0f, -1.0f};
    if (colouring.colour)
        colouring.colour(&texel, 1, context, &colour);
    return colour;
}

inline void expectColour(const LinearColour& actual, const LinearColour& expected,
                         const std::string& what) {
    EXPECT_FLOAT_EQ(actual.red, expected.red) << what;
    EXPECT_FLOAT_EQ(actual.green, expected.green) << what;
    EXPECT_FLOAT_EQ(actual.blue, expected.blue) << what;
}

inline LinearColour times(const LinearColour& c, float k) {
    return {c.red * k, c.green * k, c.blue * k};
}
