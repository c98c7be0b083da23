// How the value an evaluation leaves per texel becomes a colour: a palette index through the palette, or the colouring stage's colour.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"
#include "fractal/colouring/Colourings.h"
#include "fractal/engine/TexelDataEvaluator.h"

#include <cstddef>
#include <string>
#include <vector>

// Usage, by the renderer, the video and the cluster alike:
//
//     PictureColours colours;
//     colours.usePalette(view.paletteIndex);        // the palette modes, or
//     colours.useStyle(style, error);               // a named colouring
//     colours.resolveDensity(engine, params, grid); // once the engine is ready
//     colours.evaluate(engine, engine, params, runs, count, values);
//     colours.toRgb(values, count, rgb);
//
// The values are ints either way: palette indexes, or the stage's colours
// packed as 0xRRGGBB, so that bands and the cluster's messages carry both.
class PictureColours {
public:
    void usePalette(int paletteIndex);
    // False with a one-line `error` when the colouring is unknown or its
    // gradient cannot be loaded.
    bool useStyle(const ColourStyle& style, std::string& error);

    bool staged() const { return colouring != nullptr; }
    Needs needs() const { return staged() ? colouring->needs : 0; }
    const ColourStyle& style() const { return chosen; }
    const Gradient& gradient() const { return loaded; }

    // Evaluates the density lattice where the style's density is automatic.
    void resolveDensity(TexelDataEvaluator& evaluator, const EvalParams& params, GridSize grid);
    // The same from samples already evaluated (the lattice's texels).
    void resolveDensity(const std::vector<TexelData>& lattice);
    double density() const { return context.density; }

    // The values of the runs' texels, one after another.
    void evaluate(TexelEvaluator& indexes, TexelDataEvaluator& data, const EvalParams& params,
                  const TexelRun* runs, int runCount, int* values) const;
    // The colours of texel data, packed.
    void pack(const TexelData* data, std::size_t count, int* values) const;
    // Three bytes a texel.
    void toRgb(const int* values, std::size_t count, unsigned char* rgb) const;

    // In linear light, for averaging samples and for outputs of more than
    // eight bits: the stage's colours of texel data, unrounded (and, where
    // `interpolated`, read between the gradient's entries), and a palette
    // mode's colour of an index.
    void linear(const TexelData* data, std::size_t count, LinearColour* colours,
                bool interpolated) const;
    LinearColour paletteColour(int index) const;

private:
    PaletteEntry palette[paletteSize] = {};
    const Colouring* colouring = nullptr;
    ColourStyle chosen;
    Gradient loaded;
    ColourContext context;
};
