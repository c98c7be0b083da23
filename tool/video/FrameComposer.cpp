// A video frame made from the two keyframes whose widths bracket its own.
#include "tool/video/FrameComposer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// The keyframe pixels each frame pixel covers along one axis, with the
// share of each: a box filter over the pixel's exact extent. Pixel i takes
// count[i] taps from first[i], their weights at i * taps.
struct Footprints {
    std::vector<int> first, count;
    std::vector<float> weights;
    int taps = 1;

    const float* weightsOf(int i) const {
        return weights.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(taps);
    }
    // The keyframe pixels that frame pixels from .. to - 1 reach.
    int reachFrom(int from) const { return first[static_cast<std::size_t>(from)]; }
    int reachTo(int to) const {
        return first[static_cast<std::size_t>(to - 1)] + count[static_cast<std::size_t>(to - 1)];
    }
};

// Frame pixels 0 .. frameSize - 1 over a keyframe of keySize pixels whose
// extent is `ratio` times the frame's (about the same centre).
Footprints footprints(int frameSize, int keySize, double ratio) {
    Footprints f;
    const double scale = static_cast<double>(keySize) / (frameSize * ratio);
    const double offset = 0.5 * keySize * (1.0 - 1.0 / ratio);
    f.taps = static_cast<int>(std::ceil(scale)) + 1;
    f.first.resize(static_cast<std::size_t>(frameSize));
    f.count.resize(static_cast<std::size_t>(frameSize));
    f.weights.assign(static_cast<std::size_t>(frameSize) * static_cast<std::size_t>(f.taps), 0.0f);
    for (int i = 0; i < frameSize; ++i) {
        const double from = std::clamp(offset + i * scale, 0.0, static_cast<double>(keySize));
        const double to = std::clamp(offset + (i + 1) * scale, 0.0, static_cast<double>(keySize));
        const std::size_t at = static_cast<std::size_t>(i);
        f.first[at] = std::min(static_cast<int>(from), keySize - 1);
        float* w = f.weights.data() + at * static_cast<std::size_t>(f.taps);
        if (!(to > from)) {
            f.count[at] = 1; // outside the keyframe: its edge pixel
            w[0] = 1.0f;
            continue;
        }
        int n = 0;
        for (int k = f.first[at]; k < keySize && k < to && n < f.taps; ++k, ++n) {
            const double covered = std::min<double>(k + 1, to) - std::max<double>(k, from);
            w[n] = static_cast<float>(covered / (to - from));
        }
        f.count[at] = n;
    }
    return f;
}

// The keyframe filtered along its rows: for key rows rowFrom .. rowTo - 1
// and frame columns colFrom .. colTo - 1, three floats a pixel. The box
// filter is separable, so the columns' taps are summed once per key row
// rather than once per frame row.
class RowFiltered {
public:
    RowFiltered(const Image& key, const Footprints& fx, int colFrom, int colTo, int rowFrom,
                int rowTo)
        : cols(colTo - colFrom), firstCol(colFrom), firstRow(rowFrom),
          values(static_cast<std::size_t>(std::max(rowTo - rowFrom, 0)) *
                 static_cast<std::size_t>(std::max(cols, 0)) * 3) {
        for (int r = rowFrom; r < rowTo; ++r) {
            const unsigned char* row = key.row(r);
            float* out = at(colFrom, r);
            for (int x = colFrom; x < colTo; ++x, out += 3) {
                const std::size_t i = static_cast<std::size_t>(x);
                const unsigned char* p = row + 3 * static_cast<std::size_t>(fx.first[i]);
                const float* w = fx.weightsOf(x);
                float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f;
                for (int t = 0; t < fx.count[i]; ++t, p += 3) {
                    c0 += w[t] * p[0];
                    c1 += w[t] * p[1];
                    c2 += w[t] * p[2];
                }
                out[0] = c0;
                out[1] = c1;
                out[2] = c2;
            }
        }
    }

    // Frame row y filtered along the columns too, over the filtered
    // columns, into `out` (three floats a pixel): whole rows at a time, so
    // that the sums run over contiguous floats.
    void filterRow(int y, const Footprints& fy, float* out) const {
        const std::size_t n = static_cast<std::size_t>(cols) * 3;
        const std::size_t i = static_cast<std::size_t>(y);
        const float* w = fy.weightsOf(y);
        std::fill(out, out + n, 0.0f);
        for (int t = 0; t < fy.count[i]; ++t) {
            const float* p = at(firstCol, fy.first[i] + t);
            const float wt = w[t];
            for (std::size_t k = 0; k < n; ++k)
                out[k] += wt * p[k];
        }
    }

private:
    float* at(int x, int row) {
        return values.data() +
               (static_cast<std::size_t>(row - firstRow) * static_cast<std::size_t>(cols) +
                static_cast<std::size_t>(x - firstCol)) *
                   3;
    }
    const float* at(int x, int row) const { return const_cast<RowFiltered*>(this)->at(x, row); }

    int cols, firstCol, firstRow;
    std::vector<float> values;
};

// How far inside the inner keyframe's extent a frame pixel lies, in frame
// pixels along one axis (negative outside): the extent covers `share` of
// the frame about its centre.
double inside(int i, int frameSize, double share) {
    const double centre = (i + 0.5) - 0.5 * frameSize;
    return 0.5 * frameSize * share - std::fabs(centre);
}

// The first and one past the last pixel along an axis that lie inside.
std::pair<int, int> insideRange(int frameSize, double share) {
    int from = 0, to = frameSize;
    while (from < to && inside(from, frameSize, share) <= 0.0)
        ++from;
    while (to > from && inside(to - 1, frameSize, share) <= 0.0)
        --to;
    return {from, to};
}

unsigned char byte(float v) {
    return static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

void composeFrame(const Image& outer, const Image* inner, const FrameSpan& span, Image& frame,
                  int firstRow, int endRow) {
    if (endRow <= firstRow)
        return;
    // The frame is 2^-progress of the outer keyframe's extent, and
    // 2^(1 - progress) of the inner one's.
    const double toOuter = std::pow(2.0, -span.progress);
    const double toInner = 2.0 * toOuter;
    const Footprints ox = footprints(frame.width, outer.width, 1.0 / toOuter);
    const Footprints oy = footprints(frame.height, outer.height, 1.0 / toOuter);
    const RowFiltered outerRows(outer, ox, 0, frame.width, oy.reachFrom(firstRow),
                                oy.reachTo(endRow));
    // The inner keyframe covers 1 / toInner of the frame; its weight fades
    // out over a border of this many frame pixels inside its edge.
    const double share = 1.0 / toInner;
    const double border = (1.0 - span.progress) * 0.05 * std::max(frame.width, frame.height);
    const bool blend = inner && span.innerWeight > 0.0;
    const std::pair<int, int> cols = insideRange(frame.width, share);
    const std::pair<int, int> rows = insideRange(frame.height, share);
    const int blendFrom = std::max(firstRow, rows.first), blendTo = std::min(endRow, rows.second);
    Footprints ix, iy;
    std::unique_ptr<RowFiltered> innerRows;
    if (blend && blendFrom < blendTo && cols.first < cols.second) {
        ix = footprints(frame.width, inner->width, 1.0 / toInner);
        iy = footprints(frame.height, inner->height, 1.0 / toInner);
        innerRows = std::make_unique<RowFiltered>(*inner, ix, cols.first, cols.second,
                                                  iy.reachFrom(blendFrom), iy.reachTo(blendTo));
    }
    std::vector<float> row(static_cast<std::size_t>(frame.width) * 3);
    std::vector<float> innerRow(static_cast<std::size_t>(std::max(cols.second - cols.first, 0)) *
                                3);
    for (int y = firstRow; y < endRow; ++y) {
        outerRows.filterRow(y, oy, row.data());
        if (innerRows && y >= blendFrom && y < blendTo) {
            innerRows->filterRow(y, iy, innerRow.data());
            const double depthY = inside(y, frame.height, share);
            for (int x = cols.first; x < cols.second; ++x) {
                const double depth = std::min(inside(x, frame.width, share), depthY);
                const float w = static_cast<float>(
                    depth < border ? span.innerWeight * depth / border : span.innerWeight);
                float* c = row.data() + 3 * static_cast<std::size_t>(x);
                const float* d = innerRow.data() + 3 * static_cast<std::size_t>(x - cols.first);
                for (int k = 0; k < 3; ++k)
                    c[k] += w * (d[k] - c[k]);
            }
        }
        unsigned char* p = frame.row(y);
        for (std::size_t k = 0; k < row.size(); ++k)
            p[k] = byte(row[k]);
    }
}
