// The viewer's picture in a named colouring: slices painted with their data kept, the density resolved, the kept data coloured again.
#include "fractal/StagedPicture.h"

#include "fractal/AutoDensity.h"
#include "fractal/colouring/GradientFiles.h"

#include <algorithm>

// Keeps one picture's pixels in step with the data they were coloured from, so a style change can
// repaint without evaluating. The use method sets the colouring, gradient and context that
// colourTexels reads, and restartPicture fixes which data the scan evaluates. Each slice then goes
// through paintSlice, which hands colours and data together to the image and the kept data. Once
// the lattice samples arrive, takeLattice replaces the provisional density and repaints what the
// cursor has passed. A successful use must come before any painting.
StagedPicture::StagedPicture() : latticeRuns(densityLattice(renderGrid)) {}

bool StagedPicture::use(const ColourStyle& style, std::string& error) {
    // Both steps that can fail come before the first member is assigned, so a refused style leaves
    // colouring, gradient and context as they were.
    const Colouring* named = stagedColouringOf(style, error);
    if (!named)
        return false;
    const std::string& name = gradientNameOf(style);
    if (name != gradientName || loaded.empty()) {
        Gradient read;
        if (!loadGradient(name, read, error))
            return false;
        loaded = std::move(read);
        gradientName = name;
    }
    // The samples are this picture's only once resolved, and then a new stretch needs just a new
    // density from them. Before that, the last picture's density stays in place.
    if (resolved && style.stretch != chosen.stretch)
        automatic = automaticDensity(style.stretch, samples);
    colouringInUse = named;
    chosen = style;
    useContext();
    return true;
}

std::size_t StagedPicture::latticeTexels() const {
    return texelsIn(latticeRuns.data(), static_cast<int>(latticeRuns.size()));
}

void StagedPicture::useContext() { context = contextFor(chosen, loaded, automatic); }

bool StagedPicture::covers(const ColourStyle& style) const {
    const Colouring* named = findColouring(style.colouring);
    // The bit test asks for no need outside those evaluated: needs 0b011 against evaluated 0b001
    // leaves 0b010, so the kept data does not serve.
    return named && named->paletteMode < 0 && (named->needs & ~evaluatedNeeds) == 0;
}

void StagedPicture::newPicture() {
    resolved = false;
    restartPicture();
}

void StagedPicture::restartPicture() {
    if (keptData.texels.empty())
        keptData.resize(renderGrid);
    // Fixed for the whole scan: a later use() changes the colouring but not what the slices
    // evaluate, so the kept data stays uniform.
    evaluatedNeeds = colouringInUse ? colouringInUse->needs : 0;
    useContext();
}

ScanSlice StagedPicture::takeLattice(const std::vector<TexelData>& lattice,
                                     const ScanCursor& cursor, ImageView& image) {
    samples = lattice;
    automatic = automaticDensity(chosen.stretch, samples);
    resolved = true;
    const double before = context.density;
    useContext();
    // With the density unchanged the painted pixels are already right, so an empty row range goes
    // back.
    if (context.density == before)
        return ScanSlice{0, 0, false};
    return recolour(cursor, image);
}

namespace {

// An empty range must not take part in the minimum: {0, 0} with rows 128 to 160 gives 128 to 160,
// not 0 to 160.
ScanSlice joined(const ScanSlice& a, const ScanSlice& b) {
    if (a.endRow <= a.firstRow)
        return ScanSlice{b.firstRow, b.endRow, a.completed || b.completed};
    if (b.endRow <= b.firstRow)
        return ScanSlice{a.firstRow, a.endRow, a.completed || b.completed};
    return ScanSlice{std::min(a.firstRow, b.firstRow), std::max(a.endRow, b.endRow),
                     a.completed || b.completed};
}

} // namespace

ScanSlice StagedPicture::scanSlice(ScanCursor& cursor, int budget, const EvalParams& params,
                                   TexelDataEvaluator& evaluator, ImageView& image) {
    ScanSlice recoloured{0, 0, false};
    // The lattice goes first, so this slice is already coloured with the resolved density and only
    // earlier texels need repainting.
    if (needsLattice())
        recoloured = takeLattice(latticeData(evaluator, params, latticeRuns), cursor, image);
    // As the index scan does: positions collected on a copy of the cursor,
    // evaluated as one batch, then painted in the same order.
    ScanCursor ahead = cursor;
    collectSlice(ahead, budget, positions);
    sliceData.resize(static_cast<std::size_t>(positions.count));
    evaluator.evaluateData(params, positions.runs.data(), static_cast<int>(positions.runs.size()),
                           evaluatedNeeds, sliceData.data());
    return joined(recoloured, paintSlice(cursor, budget, sliceData.data(), positions.count, image));
}

ScanSlice StagedPicture::paintSlice(ScanCursor& cursor, int budget, const TexelData* data,
                                    int count, ImageView& image) {
    sliceColours.resize(static_cast<std::size_t>(count));
    colourTexels(data, count, reinterpret_cast<unsigned char*>(sliceColours.data()));
    taken += count;
    // The :: is needed, since the member of the same name would hide the free function that paints
    // and advances the cursor.
    return ::paintSlice(cursor, budget, sliceColours.data(), data, image, keptData);
}

ScanSlice StagedPicture::recolour(const ScanCursor& cursor, ImageView& image) {
    if (keptData.texels.empty() || !colouringInUse)
        return ScanSlice{0, 0, false};
    const PaintedRegion region = paintedRegion(cursor);
    const auto pixelRow = [&](int r) {
        return image.pixels +
               static_cast<std::size_t>(r) * static_cast<std::size_t>(image.rowBytes);
    };
    for (int r = 0; r < region.fullRows; ++r)
        colourTexels(keptData.row(r), keptData.width, pixelRow(r));
    // Rows of the unfinished band are painted only in their first bandColumns texels. With
    // fullRows 128, bandEnd 192 and bandColumns 256, rows 128 to 191 get 256 texels each, and the
    // range returned is 0 to 192.
    for (int r = region.fullRows; r < region.bandEnd && region.bandColumns > 0; ++r)
        colourTexels(keptData.row(r), region.bandColumns, pixelRow(r));
    return ScanSlice{0, region.bandColumns > 0 ? region.bandEnd : region.fullRows, false};
}

// Needs a colouring in use, as the pointer is followed unchecked, and room for count * 4 bytes at
// `pixels`.
void StagedPicture::colourTexels(const TexelData* data, int count, unsigned char* pixels) const {
    colourAsBytes(*colouringInUse, context, data, static_cast<std::size_t>(count),
                  [&](std::size_t i, unsigned char red, unsigned char green, unsigned char blue) {
                      unsigned char* p = pixels + i * 4;
                      p[0] = red;
                      p[1] = green;
                      p[2] = blue;
                      p[3] = 255;
                  });
}
