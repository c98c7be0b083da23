// The expected view after each command, its reference render and the
// comparison of a window picture with it.
#include "tests/e2e/ExpectedView.h"

#include "fractal/deep/DeepEvaluator.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace e2e {

namespace {

FrameSize windowOf(const ExpectedView& v) { return FrameSize{v.windowWidth, v.windowHeight}; }

// Both helpers read the window size from the view at each call, so a test that changes windowWidth
// or windowHeight gets geometry for the new size from the next command on.
ViewGeometry geometryOf(const ExpectedView& v) { return v.geometryIn(windowOf(v)); }

} // namespace

// Unlike zoomOut, the click first goes through clampZoomClick, and the zoom is made about the
// clamped point rather than the raw one.
void ExpectedView::zoomIn(int x, int y) {
    const PixelPoint at = clampZoomClick(windowOf(*this), PixelPoint{x, y});
    zoomInAbout(at, windowOf(*this), geometryOf(*this));
}

void ExpectedView::zoomOut(int x, int y) {
    zoomOutAbout(PixelPoint{x, y}, windowOf(*this), geometryOf(*this));
}

void ExpectedView::wheel(int x, int y, bool in) {
    zoomKeepingPoint(PixelPoint{x, y}, windowOf(*this), geometryOf(*this), in);
}

void ExpectedView::pan(double dx, double dy) {
    View::pan(dx, dy, windowOf(*this), geometryOf(*this));
}

ReferenceTexels renderReference(const ExpectedView& view) {
    const EvalParams params = evalParams(view, geometryOf(view));
    // generatePalette writes through a bare pointer, so the vector must already hold paletteSize
    // entries.
    std::vector<PaletteEntry> palette(paletteSize, PaletteEntry{0, 0, 0, 0});
    generatePalette(view.paletteIndex, palette.data());
    // Scratch room for one orbit, allocated once and handed to every evaluatePoint call.
    std::vector<double> orbitXs(orbitCapacity), orbitYs(orbitCapacity);

    ReferenceTexels texels;
    texels.rgb.resize(static_cast<size_t>(renderGridSize) * renderGridSize * 3);
    uint8_t* out = texels.rgb.data();
    for (int row = 0; row < renderGridSize; ++row) {
        // `out` moves on by 3 bytes a texel and is not reset between rows, which gives the packed
        // row-by-row layout that texel() indexes.
        for (int column = 0; column < renderGridSize; ++column, out += 3) {
            const int index = evaluatePoint(params, column, row, orbitXs.data(), orbitYs.data());
            const PaletteEntry& colour = palette[static_cast<size_t>(index)];
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
        }
    }
    return texels;
}

// Takes the position through the request and the colouring and limit through EvalParams. When the
// reference can't be made ready, the result has an empty rgb.
ReferenceTexels renderDeepReference(const PreciseView& view, long long limit) {
    ReferenceTexels texels;
    DeepRequest request;
    request.view = view;
    request.maxIterations = limit;
    std::shared_ptr<const DeepReference> reference;
    if (DeepReference::build(request, reference) != Preparation::ready)
        return texels;
    DeepEvaluator evaluator;
    evaluator.use(reference);
    EvalParams params{};
    params.colourMode = view.colourMode;
    // The limit narrows to int here, so it must fit one; the five million that the slow tests use
    // does.
    params.maxIterations = static_cast<int>(limit);
    std::vector<TexelRun> runs;
    // One run for each row, top row first: the colours are appended below in the order of
    // `indexes`, and texel() expects row 0 at the start.
    for (int row = 0; row < renderGridSize; ++row)
        runs.push_back(TexelRun{0, row, 1, renderGridSize});
    std::vector<int> indexes(static_cast<size_t>(renderGridSize) * renderGridSize);
    evaluator.evaluate(params, runs.data(), static_cast<int>(runs.size()), indexes.data());
    std::vector<PaletteEntry> palette(paletteSize, PaletteEntry{0, 0, 0, 0});
    generatePalette(view.paletteIndex, palette.data());
    texels.rgb.reserve(indexes.size() * 3);
    for (const int index : indexes) {
        const PaletteEntry& colour = palette[static_cast<size_t>(index)];
        texels.rgb.insert(texels.rgb.end(), {colour.red, colour.green, colour.blue});
    }
    return texels;
}

namespace {

// The texels that linear filtering blends for the pixel centre at `pixel`
// along one axis of a window `size` pixels long: first and last, equal when
// the centre falls on a texel centre; nothing when one lies outside.
bool footprint(int pixel, int size, int& first, int& last) {
    // In an 800 pixel window, pixel 0 gives 0.5 * 1024 / 800 - 0.5 = 0.14, so texels 0 and 1. At
    // 2048 pixels it gives -0.25, so first is -1 and the pixel is refused.
    const double u = (pixel + 0.5) * renderGridSize / size - 0.5;
    first = static_cast<int>(std::floor(u));
    // In a 1024 pixel window u equals the pixel number. Taking a single texel there keeps pixel
    // 1023 valid, where first + 1 would fall outside the grid.
    last = u - first > 1e-6 ? first + 1 : first;
    return first >= 0 && last < renderGridSize;
}

const uint8_t* texel(const ReferenceTexels& texels, int column, int row) {
    return texels.rgb.data() +
           (static_cast<size_t>(row) * renderGridSize + static_cast<size_t>(column)) * 3;
}

bool withinBlend(const uint8_t* pixel, const ReferenceTexels& texels, int c0, int c1, int r0,
                 int r1, int tolerance) {
    // Where the footprint is one texel wide or high, corners repeat, which leaves the minimum and
    // maximum unchanged.
    const uint8_t* corners[4] = {texel(texels, c0, r0), texel(texels, c1, r0),
                                 texel(texels, c0, r1), texel(texels, c1, r1)};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255, high = 0;
        for (const uint8_t* corner : corners) {
            low = std::min(low, static_cast<int>(corner[channel]));
            high = std::max(high, static_cast<int>(corner[channel]));
        }
        // With corner values 10 and 40 and a tolerance of 2, a channel passes from 8 to 42. One
        // channel outside its range fails the pixel.
        if (pixel[channel] < low - tolerance || pixel[channel] > high + tolerance)
            return false;
    }
    return true;
}

} // namespace

double filteredMatch(const Image& shown, const ReferenceTexels& texels, int windowWidth,
                     int windowHeight, int tolerance) {
    // The loops below run over the window's size, so this check also keeps shown.at() inside the
    // picture.
    if (shown.width != windowWidth || shown.height != windowHeight)
        return 0.0;
    long counted = 0, matching = 0;
    for (int y = 0; y < windowHeight; ++y) {
        int r0, r1;
        if (!footprint(y, windowHeight, r0, r1))
            continue;
        for (int x = 0; x < windowWidth; ++x) {
            int c0, c1;
            if (!footprint(x, windowWidth, c0, c1))
                continue;
            // Counted only once both footprints lie inside the grid, so skipped edge pixels don't
            // lower the share.
            ++counted;
            if (withinBlend(shown.at(x, y), texels, c0, c1, r0, r1, tolerance))
                ++matching;
        }
    }
    // With no pixel counted the score is 0, which stays below matchingShare, instead of 0 / 0.
    return counted == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(counted);
}

} // namespace e2e
