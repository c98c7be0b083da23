// How the value an evaluation leaves per texel becomes a colour: a palette index through the palette, or the colouring stage's colour.
#include "fractal/colouring/PictureColours.h"

#include "fractal/colouring/AutoDensity.h"
#include "fractal/colouring/GradientFiles.h"

// Turns evaluated texels into colours in one of two modes: the values are palette indexes, or
// colours packed as 0xRRGGBB by a colouring; staged() tells which. usePalette or useStyle sets the
// mode, resolveDensity then completes a style of automatic density, evaluate or pack fills the
// values, and toRgb unpacks them. An int does not say which kind it is, so toRgb needs the mode
// its values were made in.
void PictureColours::usePalette(int paletteIndex) {
    generatePalette(paletteIndex, palette);
    colouring = nullptr;
}

bool PictureColours::useStyle(const ColourStyle& style, std::string& error) {
    const Colouring* named = findColouring(style.colouring);
    // A known colouring with a paletteMode of 0 or more gets the same error as an unknown name.
    if (!named || named->paletteMode >= 0) {
        error = "unknown colouring '" + style.colouring + "'";
        return false;
    }
    const std::string& gradientName =
        style.gradient.empty() ? builtinGradientNames().front() : style.gradient;
    if (!loadGradient(gradientName, loaded, error))
        return false;
    // The colouring, style and context change once nothing can be refused any more, so a failed
    // call leaves the earlier ones in place.
    colouring = named;
    chosen = style;
    // The 1.0 holds the place of the automatic density until resolveDensity rebuilds the context
    // with the measured one.
    context = contextFor(chosen, loaded, 1.0);
    return true;
}

void PictureColours::resolveDensity(TexelDataEvaluator& evaluator, const EvalParams& params,
                                    GridSize grid) {
    // Leaves before the lattice is evaluated, as a fixed density or a palette has no use for the
    // samples.
    if (!staged() || !chosen.automaticDensity())
        return;
    const std::vector<TexelRun> lattice = densityLattice(grid);
    std::size_t count = 0;
    for (const TexelRun& run : lattice)
        count += static_cast<std::size_t>(run.count);
    // One sample per texel of all runs: runs of 3 and 5 texels need room for 8.
    std::vector<TexelData> samples(count);
    evaluator.evaluateData(params, lattice.data(), static_cast<int>(lattice.size()),
                           needsContinuous, samples.data());
    resolveDensity(samples);
}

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
    // One buffer per thread, so concurrent calls do not share it, and its capacity is kept from
    // call to call.
    thread_local std::vector<TexelData> texels;
    std::size_t count = 0;
    for (int r = 0; r < runCount; ++r)
        count += static_cast<std::size_t>(runs[r].count);
    texels.resize(count);
    data.evaluateData(params, runs, runCount, colouring->needs, texels.data());
    pack(texels.data(), count, values);
}

void PictureColours::pack(const TexelData* data, std::size_t count, int* values) const {
    // Blocks keep the colours in a small fixed array on the stack: 600 texels go as 256, 256 and
    // 88.
    constexpr std::size_t block = 256;
    LinearColour colours[block];
    // The context's gradient is this object's own, wherever it was copied.
    ColourContext c = context;
    c.gradient = &loaded;
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t n = count - first < block ? count - first : block;
        colouring->colour(data + first, static_cast<int>(n), c, colours);
        // Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7: bytes 255, 128, 0 give
        // 0xFF8000.
        for (std::size_t i = 0; i < n; ++i)
            values[first + i] = srgbByte(colours[i].red) << 16 |
                                srgbByte(colours[i].green) << 8 | srgbByte(colours[i].blue);
    }
}

void PictureColours::toRgb(const int* values, std::size_t count, unsigned char* rgb) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (staged()) {
            // The casts to unsigned char keep the low 8 bits, so no masks are needed: 0xFF8000 >>
            // 8 is 0xFF80, stored as 0x80.
            const unsigned v = static_cast<unsigned>(values[i]);
            rgb[i * 3] = static_cast<unsigned char>(v >> 16);
            rgb[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
            rgb[i * 3 + 2] = static_cast<unsigned char>(v);
        } else {
            // Here the value is used directly as an index, so it must lie within the palette.
            const PaletteEntry& colour = palette[values[i]];
            rgb[i * 3] = colour.red;
            rgb[i * 3 + 1] = colour.green;
            rgb[i * 3 + 2] = colour.blue;
        }
    }
}
