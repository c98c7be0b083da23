// The viewer's picture in a named colouring: the texel data kept behind the pixels, so that it can be coloured again without evaluating.
#pragma once

#include "fractal/BlockScan.h"
#include "fractal/KeptData.h"
#include "fractal/colouring/Colourings.h"
#include "fractal/engine/TexelDataEvaluator.h"

#include <cstddef>
#include <string>
#include <vector>

// Usage, by the viewer (on its window's thread):
//
//     staged.use(style, error);          // its colouring and gradient
//     staged.newPicture();               // with a new scan cursor
//     staged.scanSlice(cursor, budget, params, engine, image);
//     ...                                // or with slices evaluated ahead:
//     staged.paintSlice(cursor, budget, data, count, image);
//     staged.takeLattice(samples, cursor, image);      // once they come
//     ...
//     if (staged.covers(other)) {        // the kept data has what it needs
//         staged.use(other, error);
//         staged.recolour(cursor, image);              // no texel evaluated
//     }
//
// The kept data holds, texel for texel, the data of the colour shown, so a
// recolouring gives the picture a new scan in the new style would give.
// An automatic density is chosen as the renderer chooses it, from the
// density lattice (AutoDensity.h) evaluated with the continuous count
// alone; until that lattice is taken the picture is coloured with the
// last picture's density (1 before any), then coloured again.
class StagedPicture {
public:
    StagedPicture();
    StagedPicture(const StagedPicture&) = delete;
    StagedPicture& operator=(const StagedPicture&) = delete;

    // Takes the style's colouring, which must be one of the stage's own,
    // and its gradient (the default one where it names none); false with a
    // one-line `error`, nothing changed. A gradient already loaded under
    // the same name is not read again.
    bool use(const ColourStyle& style, std::string& error);
    const ColourStyle& style() const { return chosen; }
    const Colouring* colouring() const { return colouringInUse; }
    const Gradient& gradient() const { return loaded; }

    // Whether the kept data carries all that the style's colouring needs.
    bool covers(const ColourStyle& style) const;
    // What the picture's texels are evaluated with: the needs of the
    // colouring in use when it began.
    Needs needs() const { return evaluatedNeeds; }

    // A new picture, from a new scan cursor.
    void newPicture();
    // The same view scanned again from a new cursor, for a colouring that
    // needs more than the kept data has: the density already resolved for
    // it stays.
    void restartPicture();

    // Whether the picture waits for the density lattice's texels, and
    // which they are; they are evaluated with needsContinuous.
    bool needsLattice() const { return chosen.automaticDensity() && !resolved; }
    const std::vector<TexelRun>& lattice() const { return latticeRuns; }
    std::size_t latticeTexels() const;
    // The lattice's texels, one after another: the density resolved, and
    // what `cursor` has painted coloured again with it; the rows changed.
    ScanSlice takeLattice(const std::vector<TexelData>& samples, const ScanCursor& cursor,
                          ImageView& image);

    // The next slice of up to `budget` positions, evaluated by `evaluator`
    // on the calling thread and painted into `image`; the lattice first,
    // where the picture waits for it.
    ScanSlice scanSlice(ScanCursor& cursor, int budget, const EvalParams& params,
                        TexelDataEvaluator& evaluator, ImageView& image);
    // The same with the positions' data evaluated elsewhere, in the order
    // collectSlice gave them for the same cursor and budget.
    ScanSlice paintSlice(ScanCursor& cursor, int budget, const TexelData* data, int count,
                         ImageView& image);
    // Every texel that `cursor` has painted, coloured again from the kept
    // data in the style in use; the rows that changed.
    ScanSlice recolour(const ScanCursor& cursor, ImageView& image);

    // The density the picture is coloured with: the style's, or the
    // automatic one as far as it is resolved.
    double density() const { return context.density; }
    // What the colouring reads as the picture is shown now: the gradient,
    // the density resolved so far, the offset and the light.
    const ColourContext& colourContext() const { return context; }
    // Whether the automatic density comes from this picture's own lattice.
    bool densityResolved() const { return resolved; }
    // Texels evaluated for the pictures so far, all of them counted.
    long long texelsTaken() const { return taken; }
    const KeptData& kept() const { return keptData; }

    // `count` texels' colours into 4-byte pixels, opaque.
    void colourTexels(const TexelData* data, int count, unsigned char* pixels) const;

private:
    void useContext();

    ColourStyle chosen;
    const Colouring* colouringInUse = nullptr;
    std::string gradientName; // of the gradient loaded
    Gradient loaded;
    ColourContext context;
    double automatic = 1.0; // the automatic density, resolved or the last picture's
    bool resolved = false;
    Needs evaluatedNeeds = 0;
    KeptData keptData;
    std::vector<TexelRun> latticeRuns;
    std::vector<TexelData> samples; // the lattice's texels, once taken
    long long taken = 0;
    ScanPositions positions;
    std::vector<TexelData> sliceData;
    std::vector<PaletteEntry> sliceColours;
};
