// Looking colourings up in their table, and the context their colour functions read.
#include "fractal/colouring/Colourings.h"

#include "fractal/colouring/GradientFiles.h"

#include <cmath>

// Resolves the names in a style through the colouring and gradient tables, and turns its settings
// into the values colour functions read. Returned colouring pointers refer to entries of the
// static table, so they stay valid and nobody frees them.
const Colouring* findColouring(const std::string& name) {
    for (const Colouring& c : colourings())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::vector<const Colouring*> stagedColourings() {
    std::vector<const Colouring*> staged;
    for (const Colouring& c : colourings())
        if (c.paletteMode < 0)
            staged.push_back(&c);
    return staged;
}

// A palette mode's name, such as "flat", is refused like an unknown one; `error` is written only
// on failure.
const Colouring* stagedColouringOf(const ColourStyle& style, std::string& error) {
    const Colouring* named = findColouring(style.colouring);
    if (named && named->paletteMode < 0)
        return named;
    error = "unknown colouring '" + style.colouring + "'";
    return nullptr;
}

// The reference may be into `style` itself, so it must not outlive it.
const std::string& gradientNameOf(const ColourStyle& style) {
    return style.gradient.empty() ? builtinGradientNames().front() : style.gradient;
}

ColourContext contextFor(const ColourStyle& style, const Gradient& gradient, double autoDensity) {
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    ColourContext c;
    // Only the address is kept: the gradient must outlive the context.
    c.gradient = &gradient;
    c.stretch = style.stretch;
    c.density = style.automaticDensity() ? autoDensity : style.density;
    c.offset = style.offset;
    // Rows grow downward, so a light from above has a negative y.
    c.lightX = static_cast<float>(std::cos(style.lightAngle * degrees));
    c.lightY = static_cast<float>(-std::sin(style.lightAngle * degrees));
    // The horizontal direction has length 1, so the tangent is the matching height: 45 degrees
    // gives 1.
    c.lightHeight = static_cast<float>(std::tan(style.lightElevation * degrees));
    c.interior = toLinear(SrgbColour{style.interior[0] / 255.0f, style.interior[1] / 255.0f,
                                     style.interior[2] / 255.0f});
    return c;
}
