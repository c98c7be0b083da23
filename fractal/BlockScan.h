// The progressive block scan over a plain pixel buffer.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/KeptData.h"
#include "fractal/Palette.h"
#include "fractal/Image.h"
#include "fractal/engine/TexelEvaluator.h"

#include <cstdint>
#include <vector>

// Covers rows top .. bottom - 1 and columns left .. right - 1.
struct BlockRect {
    int16_t top, left, right, bottom;
};

// Note the argument order (left, top, right, bottom) differs from the
// storage order.
BlockRect& setBlockRect(BlockRect& rect, int left, int top, int right, int bottom);

// Fills the rectangle with the colour made opaque. Not clipped: callers keep
// the rectangle inside the image.
void fillBlock(ImageView& surface, const BlockRect& rect, const PaletteEntry* colour);

// Where the progressive render stands; a new cursor starts a render at the
// top-left texel with 8 x 8 blocks.
struct ScanCursor {
    int scanX = 0, scanY = 0;
    int blockSize = 8; // 8, 4, 2, 1 while rendering; 0 once complete
    int blockStep = 8;
    int skipMask = 0; // selects the positions a coarser pass computed
    bool renderDone = false;
};

// What one slice did: the band of texture rows to upload, and whether the
// render completed in this slice.
struct ScanSlice {
    int firstRow, endRow;
    bool completed;
};

// Visits up to `budget` scan positions, evaluating the ones no coarser pass
// has computed and painting them into `image`.
ScanSlice scanSlice(ScanCursor& cursor, int budget, const EvalParams& params,
                    const PaletteEntry* palette, ImageView& image);

// The positions a slice computes, as runs along rows in scan order; kept
// from slice to slice so that a slice allocates nothing once they have grown.
struct ScanPositions {
    std::vector<TexelRun> runs;
    int count = 0;

    void clear();
    void add(int column, int row);
};

// The positions the next slice of up to `budget` scan positions computes;
// moves the cursor past them.
void collectSlice(ScanCursor& cursor, int budget, ScanPositions& positions);

// Paints the next slice of up to `budget` scan positions with the indexes of
// the positions collectSlice gave for the same cursor and budget, in order.
ScanSlice paintSlice(ScanCursor& cursor, int budget, const PaletteEntry* palette, ImageView& image,
                     const int* indexes);

// The same slice, with the same result and the same pixels: the positions to
// compute are collected first, as runs along rows in scan order, and
// evaluated as one batch by `evaluator`, then painted in scan order on the
// calling thread with the indexes it returned.
ScanSlice scanSlice(ScanCursor& cursor, int budget, const EvalParams& params,
                    const PaletteEntry* palette, ImageView& image, TexelEvaluator& evaluator);

// The colouring stage's slice: paints the positions collectSlice gave with
// their colours (opaque, as palette entries are), in order, and gives every
// texel painted in `kept` its position's data, block for block.
ScanSlice paintSlice(ScanCursor& cursor, int budget, const PaletteEntry* colours,
                     const TexelData* data, ImageView& image, KeptData& kept);

// What the scan has painted since its cursor was new: every row above
// `fullRows`, and of the rows from there to `bandEnd` the columns left of
// `bandColumns`. From the second pass on, the whole grid.
struct PaintedRegion {
    int fullRows, bandEnd, bandColumns;
};
PaintedRegion paintedRegion(const ScanCursor& cursor);
