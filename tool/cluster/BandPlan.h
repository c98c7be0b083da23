// How a cluster render cuts its image into bands, and how far ahead of the encoder they go out.
#pragma once

#include <algorithm>

// About 65,536 pixels a band, as the single run's slices: a few
// milliseconds of plain evaluation, so that a message's cost is small
// beside it, yet a deep image's dear rows are spread over many bands; and
// at least 16 bands a rank where the image has the rows for them. Only
// bands within `window` of the one the encoder takes are handed out, so
// rank 0 holds a bounded number whatever the image's size: a few per rank,
// and never fewer than enough to keep two ranks busy through a dear stretch.
struct BandPlan {
    int rows = 1;   // a band's rows (the last may have fewer)
    int count = 0;  // bands in the image
    int window = 0; // bands handed out ahead of the encoder

    static BandPlan of(int width, int height, int ranks) {
        constexpr long pixelsPerBand = 1L << 16;
        constexpr int aheadPerRank = 8, leastAhead = 64;
        const long spread = static_cast<long>(width) * height / (16L * ranks);
        BandPlan plan;
        plan.rows = static_cast<int>(
            std::clamp<long>(std::min(pixelsPerBand, spread) / std::max(width, 1), 1, height));
        plan.count = (height + plan.rows - 1) / plan.rows;
        plan.window = std::max(leastAhead, aheadPerRank * ranks);
        return plan;
    }
};
