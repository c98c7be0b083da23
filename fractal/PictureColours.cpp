// How the value an evaluation leaves per texel becomes a colour: a palette index through the palette, or the colouring stage's colour.
#include "fractal/PictureColours.h"

#include "fractal/AutoDensity.h"
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/LinearLight.h"

// Keeps one of two ways to colour a picture and applies it to evaluated texels. A null `colouring`
// means palette mode, where values are palette indexes; otherwise they are packed colours from the
// stage. Values must therefore be turned into bytes in the mode they were evaluated in. Choosing a
// style resets the density, so resolveDensity has to follow it, before any texel is coloured.
void PictureColours::usePalette(int paletteIndex) {
    generatePalette(paletteIndex, palette);
    colouring = nullptr;
}

// The gradient is loaded only once the colouring is known, and `colouring`, `chosen` and `context`
// are set only after both succeed, so a failure leaves the mode as it was.
bool PictureColours::useStyle(const ColourStyle& style, std::string& error) {
    const Colouring* named = stagedColouringOf(style, error);
    if (!named || !loadGradient(gradientNameOf(style), loaded, error))
        return false;
    colouring = named;
    chosen = style;
    context = contextFor(chosen, loaded, 1.0);
    return true;
}

void PictureColours::resolveDensity(TexelDataEvaluator& evaluator, const EvalParams& params,
                                    GridSize grid) {
    // `chosen` outlives a switch back to a palette, so staged() has to be asked as well; returning
    // here also saves evaluating the lattice.
    if (!staged() || !chosen.automaticDensity())
        return;
    resolveDensity(latticeData(evaluator, params, densityLattice(grid)));
}

// Rebuilds the context from the style and gradient instead of scaling the old one, so resolving
// again for another view does not compound densities.
void PictureColours::resolveDensity(const std::vector<TexelData>& lattice) {
    if (staged() && chosen.automaticDensity())
        context = contextFor(chosen, loaded, automaticDensity(chosen.stretch, lattice));
}

void PictureColours::evaluate(TexelEvaluator& indexes, TexelDataEvaluator& data,
                              const EvalParams& params, const TexelRun* runs, int runCount,
                              int* values) const {
    if (!staged()) {
        indexes.evaluate(params, runs, runCount, values);
        return;
    }
    // One buffer per thread, so threads can evaluate through the same object at once and reuse the
    // memory from call to call.
    thread_local std::vector<TexelData> texels;
    const std::size_t count = texelsIn(runs, runCount);
    texels.resize(count);
    data.evaluateData(params, runs, runCount, colouring->needs, texels.data());
    pack(texels.data(), count, values);
}

void PictureColours::pack(const TexelData* data, std::size_t count, int* values) const {
    // The context's gradient is this object's own, wherever it was copied.
    ColourContext c = context;
    c.gradient = &loaded;
    colourAsBytes(*colouring, c, data, count,
                  [&](std::size_t i, unsigned char red, unsigned char green, unsigned char blue) {
                      // Red 255, green 128 and blue 0 pack to 0xFF8000; the top byte stays 0, so
                      // the int is never negative.
                      values[i] = red << 16 | green << 8 | blue;
                  });
}

void PictureColours::toRgb(const int* values, std::size_t count, unsigned char* rgb) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (staged()) {
            const unsigned v = static_cast<unsigned>(values[i]);
            rgb[i * 3] = static_cast<unsigned char>(v >> 16);
            rgb[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
            rgb[i * 3 + 2] = static_cast<unsigned char>(v);
        } else {
            // The index is not checked: it must lie within 0..1031.
            const PaletteEntry& colour = palette[values[i]];
            rgb[i * 3] = colour.red;
            rgb[i * 3 + 1] = colour.green;
            rgb[i * 3 + 2] = colour.blue;
        }
    }
}

// Only for a staged colouring, as `colouring` is dereferenced without a test.
void PictureColours::linear(const TexelData* data, std::size_t count, LinearColour* colours,
                            bool interpolated) const {
    ColourContext c = context;
    c.gradient = &loaded;
    c.interpolated = interpolated;
    // The stage takes its count as an int, so the texels go in blocks of 4096, whatever `count`
    // is: 10000 go as 4096, 4096 and 1808.
    constexpr std::size_t block = 1u << 12;
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t n = count - first < block ? count - first : block;
        colouring->colour(data + first, static_cast<int>(n), c, colours + first);
    }
}

LinearColour PictureColours::paletteColour(int index) const {
    const PaletteEntry& colour = palette[index];
    return linearOfBytes(colour.red, colour.green, colour.blue);
}
