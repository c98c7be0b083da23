// A video frame made from the two keyframes whose widths bracket its own.
#include "tool/video/FrameComposer.h"

#include <algorithm>
#include <cmath>

namespace {

// The keyframe pixels one frame pixel covers along one axis, with the
// share of each: a box filter over the pixel's exact extent.
struct Footprint {
    int first = 0;
    std::vector<float> weights;
};

// Frame pixels 0 .. frameSize - 1 over a keyframe of keySize pixels whose
// extent is `ratio` times the frame's (about the same centre).
std::vector<Footprint> footprints(int frameSize, int keySize, double ratio) {
    std::vector<Footprint> out(static_cast<std::size_t>(frameSize));
    const double scale = static_cast<double>(keySize) / (frameSize * ratio);
    const double offset = 0.5 * keySize * (1.0 - 1.0 / ratio);
    for (int i = 0; i < frameSize; ++i) {
        const double from = std::clamp(offset + i * scale, 0.0, static_cast<double>(keySize));
        const double to = std::clamp(offset + (i + 1) * scale, 0.0, static_cast<double>(keySize));
        Footprint &f = out[static_cast<std::size_t>(i)];
        f.first = std::min(static_cast<int>(from), keySize - 1);
        if (!(to > from)) {
            f.weights.push_back(1.0f); // outside the keyframe: its edge pixel
            continue;
        }
        for (int k = f.first; k < keySize && k < to; ++k) {
            const double covered = std::min<double>(k + 1, to) - std::max<double>(k, from);
            f.weights.push_back(static_cast<float>(covered / (to - from)));
        }
    }
    return out;
}

void sample(const RgbImage &key, const Footprint &fx, const Footprint &fy, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    for (std::size_t j = 0; j < fy.weights.size(); ++j) {
        const unsigned char *row =
            key.rgb.data() + key.offset(fx.first, fy.first + static_cast<int>(j));
        for (std::size_t i = 0; i < fx.weights.size(); ++i) {
            const float w = fy.weights[j] * fx.weights[i];
            out[0] += w * row[3 * i];
            out[1] += w * row[3 * i + 1];
            out[2] += w * row[3 * i + 2];
        }
    }
}

// How far inside the inner keyframe's extent a frame pixel lies, in frame
// pixels along one axis (negative outside): the extent covers `share` of
// the frame about its centre.
double inside(int i, int frameSize, double share) {
    const double centre = (i + 0.5) - 0.5 * frameSize;
    return 0.5 * frameSize * share - std::fabs(centre);
}

unsigned char byte(float v) {
    return static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

void composeFrame(const RgbImage &outer, const RgbImage *inner, const FrameSpan &span,
                  RgbImage &frame, int firstRow, int endRow) {
    // The frame is 2^-progress of the outer keyframe's extent, and
    // 2^(1 - progress) of the inner one's.
    const double toOuter = std::pow(2.0, -span.progress);
    const double toInner = 2.0 * toOuter;
    const std::vector<Footprint> ox = footprints(frame.width, outer.width, 1.0 / toOuter);
    const std::vector<Footprint> oy = footprints(frame.height, outer.height, 1.0 / toOuter);
    const bool blend = inner && span.innerWeight > 0.0;
    std::vector<Footprint> ix, iy;
    if (blend) {
        ix = footprints(frame.width, inner->width, 1.0 / toInner);
        iy = footprints(frame.height, inner->height, 1.0 / toInner);
    }
    // The inner keyframe covers 1 / toInner of the frame; its weight fades
    // out over a border of this many frame pixels inside its edge.
    const double share = 1.0 / toInner;
    const double border = (1.0 - span.progress) * 0.05 * std::max(frame.width, frame.height);
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            float c[3];
            sample(outer, ox[static_cast<std::size_t>(x)], oy[static_cast<std::size_t>(y)], c);
            if (blend) {
                const double depth =
                    std::min(inside(x, frame.width, share), inside(y, frame.height, share));
                double w = span.innerWeight;
                if (depth <= 0.0)
                    w = 0.0;
                else if (depth < border)
                    w *= depth / border;
                if (w > 0.0) {
                    float d[3];
                    sample(*inner, ix[static_cast<std::size_t>(x)], iy[static_cast<std::size_t>(y)],
                           d);
                    const float fw = static_cast<float>(w);
                    for (int k = 0; k < 3; ++k)
                        c[k] += fw * (d[k] - c[k]);
                }
            }
            unsigned char *p = frame.rgb.data() + frame.offset(x, y);
            p[0] = byte(c[0]);
            p[1] = byte(c[1]);
            p[2] = byte(c[2]);
        }
    }
}
