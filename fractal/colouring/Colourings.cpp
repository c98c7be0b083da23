// The table of colourings and the colour functions of the colouring stage's own.
#include "fractal/colouring/Colourings.h"

#include "fractal/Evaluator.h"
#include "fractal/colouring/GradientFiles.h"

#include <cmath>

namespace {

LinearColour scaled(const LinearColour& c, float k) {
    return LinearColour{c.red * k, c.green * k, c.blue * k};
}

LinearColour smoothColour(const TexelData& t, const ColourContext& c) {
    return c.gradient->at(gradientPosition(t, c), c.interpolated);
}

float distanceInTexels(const TexelData& t) { return std::hypot(t.deX, t.deY); }

// Dark on the boundary, full colour a texel away: a texel whose estimate
// is an eighth of a texel or less lies on the boundary at this resolution,
// and the ramp between goes by the estimate's logarithm, since its size
// varies by factors from texel to texel.
float boundaryShade(float distance) {
    if (!(distance > 0.125f))
        return 0.0f;
    if (distance >= 1.0f)
        return 1.0f;
    return (std::log2(distance) + 3.0f) * (1.0f / 3.0f);
}

// The potential's normal, from z / dz, lit from the context's light:
// (u . light + h) / (1 + h), over a floor so that no side turns black.
float reliefShade(const TexelData& t, const ColourContext& c) {
    const float length = distanceInTexels(t);
    if (!(length > 0.0f) || !std::isfinite(length))
        return 1.0f;
    const float facing = (t.deX * c.lightX + t.deY * c.lightY) / length;
    float lit = (facing + c.lightHeight) / (1.0f + c.lightHeight);
    lit = lit < 0.0f ? 0.0f : (lit > 1.0f ? 1.0f : lit);
    return 0.2f + 0.8f * lit;
}

template <class ColourOf>
void colourEach(const TexelData* data, int count, const ColourContext& c, LinearColour* out,
                ColourOf colourOf) {
    for (int i = 0; i < count; ++i)
        out[i] = data[i].inside() ? c.interior : colourOf(data[i]);
}

void smooth(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) { return smoothColour(t, c); });
}

void distance(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        return scaled(smoothColour(t, c), boundaryShade(distanceInTexels(t)));
    });
}

void outline(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        const float shade = boundaryShade(distanceInTexels(t));
        return LinearColour{shade, shade, shade};
    });
}

void relief(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out,
               [&](const TexelData& t) { return scaled(smoothColour(t, c), reliefShade(t, c)); });
}

void phase(const TexelData* d, int n, const ColourContext& c, LinearColour* out) {
    colourEach(d, n, c, out, [&](const TexelData& t) {
        return c.gradient->at(static_cast<double>(t.phase) + c.offset, c.interpolated);
    });
}

constexpr Needs continuous = needsContinuous;
constexpr Needs derivative = needsContinuous | needsDerivative;

const std::vector<Colouring> table = {
    {"flat", "palette mode 0: one colour for every escape", 0, nullptr, 0},
    {"parity", "palette mode 1: black or the second colour by the count's parity", 0, nullptr, 1},
    {"count-cycle", "palette mode 2: the count cycling through the palette", 0, nullptr, 2},
    {"smoothed-count", "palette mode 3: the count smoothed by |z|", 0, nullptr, 3},
    {"limit-share", "palette mode 4: the count as a share of the limit", 0, nullptr, 4},
    {"odd-even-4", "palette mode 5: the count, even counts 4 entries on", 0, nullptr, 5},
    {"odd-even-32", "palette mode 6: the count, even counts 32 entries on", 0, nullptr, 6},
    {"distance-estimate", "palette mode 7: the boundary by the distance estimate", 0, nullptr, 7},
    {"smooth", "the continuous count through the gradient", continuous, smooth, -1},
    {"distance", "the smooth gradient, darkened on the boundary by the distance estimate",
     derivative, distance, -1},
    {"relief", "the smooth gradient lit as a relief (normal map)", derivative, relief, -1},
    {"outline", "the boundary alone, dark on white, by the distance estimate", needsDerivative,
     outline, -1},
    {"phase", "the final angle through the gradient: field lines", needsPhase, phase, -1},
};

} // namespace

const std::vector<Colouring>& colourings() { return table; }

const Colouring* findColouring(const std::string& name) {
    for (const Colouring& c : table)
        if (name == c.name)
            return &c;
    return nullptr;
}

std::vector<const Colouring*> stagedColourings() {
    std::vector<const Colouring*> staged;
    for (const Colouring& c : table)
        if (c.paletteMode < 0)
            staged.push_back(&c);
    return staged;
}

const Colouring* stagedColouringOf(const ColourStyle& style, std::string& error) {
    const Colouring* named = findColouring(style.colouring);
    if (named && named->paletteMode < 0)
        return named;
    error = "unknown colouring '" + style.colouring + "'";
    return nullptr;
}

const std::string& gradientNameOf(const ColourStyle& style) {
    return style.gradient.empty() ? builtinGradientNames().front() : style.gradient;
}

ColourContext contextFor(const ColourStyle& style, const Gradient& gradient, double autoDensity) {
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    ColourContext c;
    c.gradient = &gradient;
    c.stretch = style.stretch;
    c.density = style.automaticDensity() ? autoDensity : style.density;
    c.offset = style.offset;
    // Rows grow downward, so a light from above has a negative y.
    c.lightX = static_cast<float>(std::cos(style.lightAngle * degrees));
    c.lightY = static_cast<float>(-std::sin(style.lightAngle * degrees));
    c.lightHeight = static_cast<float>(std::tan(style.lightElevation * degrees));
    c.interior = toLinear(SrgbColour{style.interior[0] / 255.0f, style.interior[1] / 255.0f,
                                     style.interior[2] / 255.0f});
    return c;
}

double gradientPosition(const TexelData& t, const ColourContext& c) {
    const double mu = t.continuous();
    const double along = c.stretch == Stretch::logarithmic ? std::log(mu) : mu;
    return along * c.density + c.offset;
}
