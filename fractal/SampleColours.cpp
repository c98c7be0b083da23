// How the antialiasing samples become colours in linear light: the picture's palette, or its named colouring as it is shown.
#include "fractal/SampleColours.h"

#include "fractal/colouring/LinearLight.h"

SampleColours SampleColours::ofPalette(const PaletteEntry* entries) {
    SampleColours c;
    c.palette.resize(paletteSize);
    for (int i = 0; i < paletteSize; ++i)
        c.palette[static_cast<std::size_t>(i)] =
            linearOfBytes(entries[i].red, entries[i].green, entries[i].blue);
    return c;
}

SampleColours SampleColours::ofColouring(const Colouring& named, const Gradient& gradient,
                                         const ColourContext& context, Needs needs) {
    SampleColours c;
    c.colouring = &named;
    c.gradient = std::make_shared<const Gradient>(gradient);
    c.context = context;
    c.context.gradient = c.gradient.get();
    c.dataNeeds = needs;
    return c;
}

void SampleColours::ofData(const TexelData* data, int count, LinearColour* colours) const {
    colouring->colour(data, count, context, colours);
}
