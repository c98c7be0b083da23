// The progressive scan: 8 x 8 blocks, then 4 x 4, 2 x 2 and single texels.
#include "fractal/BlockScan.h"

#include "fractal/engine/TexelEvaluator.h"
#include "fractal/ViewGeometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

BlockRect& setBlockRect(BlockRect& rect, int left, int top, int right, int bottom) {
    rect.top = static_cast<int16_t>(top);
    rect.left = static_cast<int16_t>(left);
    rect.right = static_cast<int16_t>(right);
    rect.bottom = static_cast<int16_t>(bottom);
    return rect;
}

namespace {

// The palette entry as it goes into a surface: its fourth byte becomes the
// texel's alpha, always opaque.
PaletteEntry opaque(const PaletteEntry& colour) {
    PaletteEntry c = colour;
    c.fourth = 255;
    return c;
}

unsigned char* texelAt(ImageView& image, int column, int row) {
    return image.pixels + static_cast<size_t>(row) * static_cast<size_t>(image.rowBytes) +
           static_cast<size_t>(column) * 4;
}

// A position is new in this pass unless both its column and row are
// multiples of the previous pass's block size; in the first pass (mask 0)
// every position is new.
bool rowIsNew(const ScanCursor& c) { return c.skipMask == 0 || (c.scanY & c.skipMask) != 0; }

} // namespace

void fillBlock(ImageView& surface, const BlockRect& rect, const PaletteEntry* colour) {
    const PaletteEntry c = opaque(*colour);
    for (int r = rect.top; r < rect.bottom; ++r) {
        unsigned char* texel = texelAt(surface, rect.left, r);
        for (int i = rect.left; i < rect.right; ++i, texel += 4)
            std::memcpy(texel, &c, 4);
    }
}

namespace {

// Walks the cursor over up to `budget` positions and calls compute(c) for
// each position that no coarser pass has computed, before the cursor moves
// on; returns the band of rows that changed.
template <class Compute> ScanSlice walkSlice(ScanCursor& c, int budget, Compute&& compute) {
    bool rowNew = rowIsNew(c);
    ScanSlice slice{c.scanY, c.scanY + 1, false};
    for (int visited = 0; visited < budget && !c.renderDone; ++visited) {
        if (rowNew || (c.scanX & c.skipMask) != 0)
            compute(c);
        c.scanX += c.blockStep;
        if (c.scanX < renderGridSize)
            continue;

        c.scanX = 0;
        c.scanY += c.blockStep;
        slice.endRow = std::max(slice.endRow, c.scanY);
        rowNew = rowIsNew(c);
        if (c.scanY < renderGridSize)
            continue;

        // The pass is finished: the whole texture changed.
        c.scanX = 0;
        c.scanY = 0;
        slice.firstRow = 0;
        slice.endRow = renderGridSize;
        if (c.blockSize == 1) {
            c.renderDone = true;
            c.blockSize = 0;
            slice.completed = true;
            break;
        }
        c.skipMask = c.blockSize - 1;
        c.blockSize /= 2;
        c.blockStep = c.blockSize;
        rowNew = false;
    }
    return slice;
}

// Paints the position under the cursor: its texel, or in the coarser passes
// the whole block, which takes the colour of its corner texel.
void paint(ImageView& image, const ScanCursor& c, const PaletteEntry& entry) {
    if (c.blockSize == 1) {
        const PaletteEntry colour = opaque(entry);
        std::memcpy(texelAt(image, c.scanX, c.scanY), &colour, 4);
    } else {
        BlockRect rect;
        setBlockRect(rect, c.scanX, c.scanY, c.scanX + c.blockStep, c.scanY + c.blockStep);
        fillBlock(image, rect, &entry);
    }
}

// The same for the kept data: the position's texel, or its whole block.
void keep(KeptData& kept, const ScanCursor& c, const TexelData& texel) {
    for (int r = c.scanY; r < c.scanY + c.blockStep; ++r)
        std::fill_n(kept.row(r) + c.scanX, c.blockStep, texel);
}

} // namespace

void ScanPositions::clear() {
    runs.clear();
    count = 0;
}

// The positions of a row come in steps of the block size, or of twice the
// block size where every other one was computed in a coarser pass.
void ScanPositions::add(int column, int row) {
    ++count;
    if (!runs.empty() && runs.back().row == row) {
        TexelRun& last = runs.back();
        if (last.count == 1)
            last.step = column - last.column;
        if (column == last.column + last.step * last.count) {
            ++last.count;
            return;
        }
    }
    runs.push_back(TexelRun{column, row, 1, 1});
}

void collectSlice(ScanCursor& c, int budget, ScanPositions& positions) {
    positions.clear();
    walkSlice(c, budget, [&](const ScanCursor& at) { positions.add(at.scanX, at.scanY); });
}

ScanSlice paintSlice(ScanCursor& c, int budget, const PaletteEntry* palette, ImageView& image,
                     const int* indexes) {
    std::size_t next = 0;
    return walkSlice(c, budget,
                     [&](const ScanCursor& at) { paint(image, at, palette[indexes[next++]]); });
}

ScanSlice scanSlice(ScanCursor& c, int budget, const EvalParams& params,
                    const PaletteEntry* palette, ImageView& image) {
    return walkSlice(c, budget, [&](const ScanCursor& at) {
        paint(image, at, palette[evaluatePoint(params, at.scanX, at.scanY, orbitX, orbitY)]);
    });
}

ScanSlice scanSlice(ScanCursor& c, int budget, const EvalParams& params,
                    const PaletteEntry* palette, ImageView& image, TexelEvaluator& evaluator) {
    thread_local ScanPositions positions;
    thread_local std::vector<int> indexes;
    // A first walk on a copy of the cursor collects the positions, a second
    // one paints them in the same order once they are all evaluated.
    ScanCursor ahead = c;
    collectSlice(ahead, budget, positions);
    indexes.resize(static_cast<std::size_t>(positions.count));
    evaluator.evaluate(params, positions.runs.data(), static_cast<int>(positions.runs.size()),
                       indexes.data());
    return paintSlice(c, budget, palette, image, indexes.data());
}

ScanSlice paintSlice(ScanCursor& c, int budget, const PaletteEntry* colours, const TexelData* data,
                     ImageView& image, KeptData& kept) {
    std::size_t next = 0;
    return walkSlice(c, budget, [&](const ScanCursor& at) {
        paint(image, at, colours[next]);
        keep(kept, at, data[next]);
        ++next;
    });
}

PaintedRegion paintedRegion(const ScanCursor& c) {
    if (c.renderDone || c.blockSize < 8)
        return PaintedRegion{renderGridSize, renderGridSize, renderGridSize};
    // In the first pass the blocks of the row under way reach down a block.
    return PaintedRegion{c.scanY, std::min(c.scanY + c.blockStep, renderGridSize), c.scanX};
}
