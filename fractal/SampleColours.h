// How the antialiasing samples become colours in linear light: the picture's palette, or its named colouring as it is shown.
#pragma once

#include "fractal/Palette.h"
#include "fractal/colouring/Colourings.h"

#include <memory>
#include <vector>

// A copy of everything a sample's colour depends on, taken when a
// refinement starts, so that its threads read nothing the window's thread
// may change. A named colouring keeps the picture's context as it is: the
// same gradient and the density it resolved, never one resolved anew from
// the samples, so that the refined picture's colours do not shift.
class SampleColours {
public:
    SampleColours() = default;

    // The palette modes: a sample is its index's palette entry.
    static SampleColours ofPalette(const PaletteEntry* palette);
    // A named colouring in `context`, which reads `gradient`; its samples
    // are evaluated with `needs`.
    static SampleColours ofColouring(const Colouring& colouring, const Gradient& gradient,
                                     const ColourContext& context, Needs needs);

    bool named() const { return colouring != nullptr; }
    Needs needs() const { return dataNeeds; }

    LinearColour ofIndex(int index) const { return palette[static_cast<std::size_t>(index)]; }
    // `count` texels' colours; their distance estimates must be measured in
    // the picture's texels.
    void ofData(const TexelData* data, int count, LinearColour* colours) const;

private:
    std::vector<LinearColour> palette; // paletteSize entries, decoded once
    const Colouring* colouring = nullptr;
    std::shared_ptr<const Gradient> gradient; // where the context points: moves keep it
    ColourContext context;
    Needs dataNeeds = 0;
};
