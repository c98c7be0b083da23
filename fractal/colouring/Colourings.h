// The table of colourings: each one's name, what it needs of the engines, and how it turns texel data into colour; each of the stage's own is a file under colourings/.
#pragma once

#include "fractal/colouring/Colour.h"
#include "fractal/colouring/ColourStyle.h"
#include "fractal/colouring/Gradient.h"
#include "fractal/colouring/TexelData.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

// What the colour functions read: a style resolved for one picture, its
// density fixed (automaticDensity below where the style asks for it), its
// gradient loaded and its light made a vector.
struct ColourContext {
    const Gradient* gradient = nullptr;
    Stretch stretch = Stretch::logarithmic;
    double density = 1.0;
    double offset = 0.0;
    float lightX = 0.0f, lightY = 0.0f; // the light's direction in the picture, texel axes (y down)
    float lightHeight = 1.0f;           // the elevation's tangent
    LinearColour interior;
    bool interpolated = false; // the gradient read between its entries (Gradient::between)
};

// `count` texels' colours, in linear light.
using ColourFunction = void (*)(const TexelData* data, int count, const ColourContext& context,
                                LinearColour* colours);

// One colouring. The eight palette modes stand in the table too, by name,
// with paletteMode their mode number: the engines colour those themselves
// (palette indexes from their kernels) and colour is null.
struct Colouring {
    const char* name;
    // What the renderer's help says of one of the stage's own after its
    // name, in the list of them (the second may say "the same" of the
    // first); a palette mode's says what its mode draws.
    const char* summary;
    Needs needs;
    ColourFunction colour;
    int paletteMode; // -1 for the colouring stage's own
};

// Every colouring in table order: the palette modes by number, then the
// stage's own in the order the viewer cycles them (ColouringList.cpp).
const std::vector<Colouring>& colourings();
// The colouring named, else null.
const Colouring* findColouring(const std::string& name);
// The colouring stage's own colourings in table order, for cycling.
std::vector<const Colouring*> stagedColourings();
// The stage's own colouring that `style` names; null, with a one-line
// `error`, for a palette mode's name or none.
const Colouring* stagedColouringOf(const ColourStyle& style, std::string& error);
// The gradient `style` names: its own, or the default built-in one.
const std::string& gradientNameOf(const ColourStyle& style);

// The context of `style` with `gradient` and, where the style's density is
// automatic, `autoDensity`.
ColourContext contextFor(const ColourStyle& style, const Gradient& gradient, double autoDensity);

// The colours of `count` texels as sRGB bytes, handed to put(i, red,
// green, blue) in order: a block of texels a call of the colour function,
// so that its colours stay in the cache.
template <class Put>
void colourAsBytes(const Colouring& colouring, const ColourContext& context, const TexelData* data,
                   std::size_t count, Put put) {
    constexpr std::size_t block = 256;
    LinearColour colours[block];
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t n = count - first < block ? count - first : block;
        colouring.colour(data + first, static_cast<int>(n), context, colours);
        for (std::size_t i = 0; i < n; ++i)
            put(first + i, srgbByte(colours[i].red), srgbByte(colours[i].green),
                srgbByte(colours[i].blue));
    }
}

// The gradient position of a texel's continuous count in `context`, before
// the fraction is taken. Inline, as the colour functions of every file ask
// it for every texel.
inline double gradientPosition(const TexelData& texel, const ColourContext& context) {
    const double mu = texel.continuous();
    const double along = context.stretch == Stretch::logarithmic ? std::log(mu) : mu;
    return along * context.density + context.offset;
}
