// Where the antialiasing samples of a texel lie: the finer grid each engine evaluates them on.
#include "fractal/SampleGrid.h"

int nextSamplePass(int k) { return k < lastSamplePass ? k * 2 : 0; }

namespace {

// Sample spacing and the offset of the first sample, in deep grid texels.
int deepSpacing(int k) { return deepSampleScale / k; }
int deepOffset(int k) { return deepSpacing(k) * (k - 1) / 2; }

} // namespace

Picture samplePicture(const Picture& picture, int k) {
    Picture fine = picture;
    const int scale = picture.deep ? deepSampleScale : k;
    fine.grid = GridSize{picture.grid.columns * scale, picture.grid.rows * scale};
    if (picture.deep)
        return fine;
    // k is a power of two: the new steps are exact, and the origin's move
    // is rounded once, (k - 1) steps being exact and then halved k times.
    EvalParams& p = fine.params;
    p.originX = picture.params.originX - picture.params.stepX * (k - 1) / (2.0 * k);
    p.originY = picture.params.originY - picture.params.stepY * (k - 1) / (2.0 * k);
    p.stepX = picture.params.stepX / k;
    p.stepY = picture.params.stepY / k;
    // distanceThreshold stays in plane units: the distance mode's lines keep
    // the width they have in the unrefined picture.
    return fine;
}

TexelRun sampleRow(const Picture& picture, int k, int y) {
    const int count = picture.grid.columns * k;
    if (!picture.deep)
        return TexelRun{0, y, 1, count};
    const int q = deepSpacing(k), h = deepOffset(k);
    return TexelRun{-h, q * y - h, q, count};
}

float sampleScale(const Picture& picture, int k) {
    return static_cast<float>(picture.deep ? deepSampleScale : k);
}
