// What the colour functions share: the inside colour, the smooth gradient, the distance estimate's shades and the relief's light.
#pragma once

#include "fractal/colouring/Colourings.h"

#include <cmath>

inline LinearColour scaled(const LinearColour& c, float k) {
    return LinearColour{c.red * k, c.green * k, c.blue * k};
}

inline LinearColour smoothColour(const TexelData& t, const ColourContext& c) {
    return c.gradient->at(gradientPosition(t, c), c.interpolated);
}

inline float distanceInTexels(const TexelData& t) { return std::hypot(t.deX, t.deY); }

// Dark on the boundary, full colour a texel away: a texel whose estimate
// is an eighth of a texel or less lies on the boundary at this resolution,
// and the ramp between goes by the estimate's logarithm, since its size
// varies by factors from texel to texel.
inline float boundaryShade(float distance) {
    if (!(distance > 0.125f))
        return 0.0f;
    if (distance >= 1.0f)
        return 1.0f;
    return (std::log2(distance) + 3.0f) * (1.0f / 3.0f);
}

// The potential's normal, from z / dz, lit from the context's light:
// (u . light + h) / (1 + h), over a floor so that no side turns black.
inline float reliefShade(const TexelData& t, const ColourContext& c) {
    const float length = distanceInTexels(t);
    if (!(length > 0.0f) || !std::isfinite(length))
        return 1.0f;
    const float facing = (t.deX * c.lightX + t.deY * c.lightY) / length;
    float lit = (facing + c.lightHeight) / (1.0f + c.lightHeight);
    lit = lit < 0.0f ? 0.0f : (lit > 1.0f ? 1.0f : lit);
    return 0.2f + 0.8f * lit;
}

// The interior colour inside, colourOf(texel) outside: every colouring
// leaves the set's points to the style's interior.
template <class ColourOf>
void colourEach(const TexelData* data, int count, const ColourContext& c, LinearColour* out,
                ColourOf colourOf) {
    for (int i = 0; i < count; ++i)
        out[i] = data[i].inside() ? c.interior : colourOf(data[i]);
}
