// A picture's texel data as plain memory: what the block scan paints beside the pixels, for the colouring stage.
#pragma once

#include "fractal/ViewGeometry.h"
#include "fractal/colouring/TexelData.h"

#include <cstddef>
#include <vector>

// One TexelData per texel of the grid, row 0 first. Where the scan paints
// a block with a texel's colour it gives the block's texels that texel's
// data, so that colouring the kept data again gives the picture shown.
struct KeptData {
    int width = 0, height = 0;
    std::vector<TexelData> texels;

    void resize(GridSize grid) {
        width = grid.columns;
        height = grid.rows;
        texels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    TexelData* row(int r) {
        return texels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    }
    const TexelData* row(int r) const {
        return texels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    }
};
