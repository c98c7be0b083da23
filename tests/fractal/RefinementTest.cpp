// The antialiasing refinement without a window: each pass's texels the linear-light mean of their k x k samples, computed here texel by texel, bands in order, abandoned and taken up again.
#include "fractal/Refinement.h"

#include "fractal/Evaluator.h"
#include "fractal/View.h"
#include "fractal/plain/PlainTexelData.h"
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/EscapeEnd.h"
#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/DeepWalk.h"
#include "tests/support/SampleViews.h"
#include "tests/support/DeepOracle.h"
#include "tests/support/DeepViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A grid wider than high, so that columns and rows cannot be mixed up.
constexpr GridSize smallGrid{48, 32};

Picture plainPicture(int colourMode) {
    View view;
    view.centerX = -0.7436;
    view.centerY = 0.1318;
    view.viewWidth = 0.004;
    view.colourMode = colourMode;
    Picture p;
    p.grid = smallGrid;
    p.params = evalParams(view, view.geometryIn(FrameSize{480, 320}, smallGrid));
    return p;
}

std::vector<LinearColour> paletteColours() {
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    std::vector<LinearColour> colours;
    for (const PaletteEntry& e : palette)
        colours.push_back(linearOfBytes(e.red, e.green, e.blue));
    return colours;
}

// What a whole refinement painted: the image after each pass, and the
// bands in the order they came.
struct Painted {
    std::vector<unsigned char> afterPass2, afterPass4;
    std::vector<RefinedBand> bands;
    const char* failure = nullptr;
};

Painted refineWholly(RefinementStart from) {
    const GridSize grid = from.picture.grid;
    Painted painted;
    std::vector<unsigned char> image(static_cast<std::size_t>(grid.columns * grid.rows) * 4);
    Refinement refinement;
    refinement.start(std::move(from));
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (bool last = false; !last && std::chrono::steady_clock::now() < guard;) {
        refinement.awaitBands(0.1, false);
        std::vector<RefinedBand> bands;
        last = refinement.take(bands);
        for (RefinedBand& band : bands) {
            EXPECT_EQ(band.pixels.size(),
                      static_cast<std::size_t>(band.rowCount * grid.columns) * 4);
            std::copy(band.pixels.begin(), band.pixels.end(),
                      image.begin() + band.firstRow * grid.columns * 4);
            if (band.pass == 2 && band.firstRow + band.rowCount == grid.rows)
                painted.afterPass2 = image;
            painted.bands.push_back(std::move(band));
        }
    }
    painted.failure = refinement.failure();
    painted.afterPass4 = image;
    return painted;
}

using SampleColour = std::function<LinearColour(int k, int sampleColumn, int sampleRow)>;

// Every texel of `image` against the mean in linear light of its k x k
// samples, within one level a channel; returns the texels outside it.
int expectMeans(const std::vector<unsigned char>& image, GridSize grid, int k,
                const SampleColour& sample) {
    int off = 0;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            LinearSum sum;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    sum.add(sample(k, k * c + i, k * r + j));
            const LinearColour mean = sum.mean(k * k);
            const unsigned char want[] = {srgbByte(mean.red), srgbByte(mean.green),
                                          srgbByte(mean.blue), 255};
            const unsigned char* got = &image[static_cast<std::size_t>(r * grid.columns + c) * 4];
            bool near = got[3] == 255;
            for (int ch = 0; ch < 3; ++ch)
                near = near && std::abs(got[ch] - want[ch]) <= 1;
            off += !near;
            if (!near && off <= 5)
                ADD_FAILURE() << k << " x " << k << " texel " << c << ", " << r << ": "
                              << int(got[0]) << " " << int(got[1]) << " " << int(got[2])
                              << " against " << int(want[0]) << " " << int(want[1]) << " "
                              << int(want[2]);
        }
    return off;
}

using testviews::samplesView;

// The samples' view puts sample (k c + i) where the texel's geometry does.
TEST(SampleGrid, PlainSamplesLieAtTheMiddlesOfTheTexelsShares) {
    const Picture picture = plainPicture(5);
    const EvalParams& p = picture.params;
    for (const int k : {2, 4}) {
        const EvalParams fine = samplePicture(picture, k).params;
        for (const int c : {0, 17, 47})
            for (int i = 0; i < k; ++i) {
                const double want = p.originX + (c - 0.5 + (i + 0.5) / k) * p.stepX;
                const int x = k * c + i;
                EXPECT_NEAR(fine.originX + x * fine.stepX, want, 1e-9 * p.stepX) << k << " " << c;
                EXPECT_NEAR(fine.originY + x * fine.stepY,
                            p.originY + (c - 0.5 + (i + 0.5) / k) * p.stepY, 1e-9 * p.stepY);
                EXPECT_EQ(sampleRow(picture, k, x).row, x);
            }
        EXPECT_EQ(fine.distanceThreshold, p.distanceThreshold);
    }
}

// The palette modes: each sample its palette colour. Mode 7 as well, whose
// threshold stays the picture's, so its lines keep their width.
TEST(Refinement, PlainTexelsAreTheMeansOfTheirSamplesPaletteColours) {
    const std::vector<LinearColour> colours = paletteColours();
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    for (const int mode : {5, 3, 7}) {
        SCOPED_TRACE(mode);
        RefinementStart from;
        from.picture = plainPicture(mode);
        from.colours = SampleColours::ofPalette(palette);
        const Painted painted = refineWholly(from);
        ASSERT_EQ(painted.failure, nullptr);
        const EvalParams p = from.picture.params;
        const SampleColour sample = [&](int k, int x, int y) {
            return colours[static_cast<std::size_t>(
                evaluatePoint(samplesView(p, k), x, y, orbitX, orbitY))];
        };
        ASSERT_FALSE(painted.afterPass2.empty());
        EXPECT_EQ(expectMeans(painted.afterPass2, smallGrid, 2, sample), 0);
        EXPECT_EQ(expectMeans(painted.afterPass4, smallGrid, 4, sample), 0);
    }
}

// A named colouring: the picture's context as given (no density resolved
// from the samples), the distance estimate measured in the picture's
// texels, not the samples'.
TEST(Refinement, NamedColouringsColourTheSamplesInThePicturesContext) {
    for (const char* name : {"smooth", "distance", "outline"}) {
        SCOPED_TRACE(name);
        ColourStyle style;
        style.colouring = name;
        style.density = 0.75;
        std::string error;
        const Colouring* colouring = stagedColouringOf(style, error);
        ASSERT_NE(colouring, nullptr) << error;
        Gradient gradient;
        ASSERT_TRUE(loadGradient(gradientNameOf(style), gradient, error)) << error;
        const ColourContext context = contextFor(style, gradient, 1.0);
        RefinementStart from;
        from.picture = plainPicture(5);
        from.colours = SampleColours::ofColouring(*colouring, gradient, context, colouring->needs);
        const Painted painted = refineWholly(from);
        ASSERT_EQ(painted.failure, nullptr);
        const SampleColour sample = [&](int k, int x, int y) {
            TexelData t =
                plainTexelData(samplesView(from.picture.params, k), x, y, colouring->needs);
            t.deX /= static_cast<float>(k);
            t.deY /= static_cast<float>(k);
            LinearColour c;
            colouring->colour(&t, 1, context, &c);
            return c;
        };
        EXPECT_EQ(expectMeans(painted.afterPass2, smallGrid, 2, sample), 0);
        EXPECT_EQ(expectMeans(painted.afterPass4, smallGrid, 4, sample), 0);
    }
}

// A named colouring of the distance estimate, in the picture's context.
struct NamedColours {
    const Colouring* colouring = nullptr;
    Gradient gradient;
    ColourContext context;
};

NamedColours distanceColouring() {
    NamedColours named;
    ColourStyle style;
    style.colouring = "distance";
    std::string error;
    named.colouring = stagedColouringOf(style, error);
    EXPECT_TRUE(loadGradient(gradientNameOf(style), named.gradient, error)) << error;
    named.context = contextFor(style, named.gradient, 0.5);
    return named;
}

// Deep views: the samples are the texels of the picture's own reference at
// their fractional positions, walked on their own, their distance measured
// in its texels; whether the sample grid's engine could share the orbits
// (a centre of many digits) or built its own at the finer texels'
// precision (a centre of few).
TEST(Refinement, DeepTexelsAreTheMeansOfTheirSamplesAtTheirPositions) {
    const std::vector<LinearColour> colours = paletteColours();
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    const NamedColours named = distanceColouring();
    ASSERT_NE(named.colouring, nullptr);
    const struct {
        const char* what;
        DeepRequest request;
    } views[] = {{"beside a minibrot", besideMinibrot()}, {"short reference", shortReference()}};
    for (const auto& v : views)
        for (const bool byName : {false, true}) {
            SCOPED_TRACE(testing::Message() << v.what << (byName ? ", distance" : ", mode 5"));
            DeepRequest request = v.request;
            request.grid = GridSize{24, 16};
            request.rowScale = 1.5; // a texel higher than wide, as a wide window's
            const std::shared_ptr<const DeepReference> reference = builtReference(request);
            RefinementStart from;
            from.picture.view = request.view;
            from.picture.grid = request.grid;
            from.picture.rowScale = request.rowScale;
            from.picture.deep = true;
            from.picture.params = EvalParams{};
            from.picture.params.colourMode = 5;
            from.picture.params.maxIterations = static_cast<int>(request.maxIterations);
            from.orbits = reference;
            const Needs needs = named.colouring->needs;
            from.colours = byName ? SampleColours::ofColouring(*named.colouring, named.gradient,
                                                               named.context, needs)
                                  : SampleColours::ofPalette(palette);
            const Painted painted = refineWholly(from);
            ASSERT_EQ(painted.failure, nullptr);
            const SampleColour sample = [&](int k, int x, int y) {
                const double column = (x + 0.5) / k - 0.5, row = (y + 0.5) / k - 0.5;
                if (!byName) {
                    DeepCounts counts;
                    const DeepOutcome o = deepEscape(*reference, column, row, false, counts);
                    return colours[static_cast<std::size_t>(
                        deepOutcomeIndex(from.picture.params, o))];
                }
                deep::Walk walk(*reference, column, row, true);
                walk.run();
                const TexelData t = texelDataOf(walk.escapeEnd(), needs);
                LinearColour c;
                named.colouring->colour(&t, 1, named.context, &c);
                return c;
            };
            EXPECT_EQ(expectMeans(painted.afterPass2, request.grid, 2, sample), 0);
            EXPECT_EQ(expectMeans(painted.afterPass4, request.grid, 4, sample), 0);
        }
}

// Bands come top to bottom, each row once a pass, 2 x 2 before 4 x 4; a
// refinement taken up at a row of a pass begins there.
TEST(Refinement, BandsCoverEachPassInOrderFromWhereItIsTakenUp) {
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    const struct { int pass, row; } starts[] = {{2, 0}, {2, 13}, {4, 0}, {4, 31}};
    for (const auto& s : starts) {
        SCOPED_TRACE(testing::Message() << s.pass << " from row " << s.row);
        RefinementStart from;
        from.picture = plainPicture(5);
        from.colours = SampleColours::ofPalette(palette);
        from.pass = s.pass;
        from.firstRow = s.row;
        const Painted painted = refineWholly(from);
        RefinementProgress progress{s.pass, s.row};
        for (const RefinedBand& band : painted.bands) {
            ASSERT_FALSE(progress.finished());
            EXPECT_EQ(band.pass, progress.pass);
            EXPECT_EQ(band.firstRow, progress.nextRow);
            EXPECT_GE(band.rowCount, 1);
            progress.paint(band, smallGrid.rows);
        }
        EXPECT_TRUE(progress.finished());
    }
}

// Stopped, a refinement hands over nothing more, however far it had come,
// and a new start is a refinement of its own.
TEST(Refinement, AStoppedRefinementHandsOverNothingMore) {
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    Refinement refinement;
    for (int round = 0; round < 3; ++round) {
        RefinementStart from;
        from.picture = plainPicture(5);
        from.picture.grid = GridSize{1024, 768};
        from.colours = SampleColours::ofPalette(palette);
        refinement.start(from);
        ASSERT_TRUE(refinement.started());
        if (round > 0)
            refinement.awaitBands(10.0, false);
        refinement.stop();
        EXPECT_FALSE(refinement.started());
        std::vector<RefinedBand> bands;
        EXPECT_FALSE(refinement.take(bands));
        EXPECT_TRUE(bands.empty());
        EXPECT_FALSE(refinement.awaitBands(0.05, false));
    }
}

} // namespace
