// The viewer's picture in a named colouring: kept data that reproduces what is shown, recolouring without evaluation, the density as the renderer resolves it, slices evaluated ahead.
#include "fractal/StagedPicture.h"

#include "fractal/Engines.h"
#include "fractal/ScanAhead.h"
#include "fractal/AutoDensity.h"
#include "tests/support/Views.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int grid = renderGridSize;
constexpr std::size_t rowBytes = grid * 4;
// What no colouring writes: every colour is opaque.
constexpr unsigned char marker[4] = {1, 2, 3, 4};

struct Canvas {
    std::vector<unsigned char> pixels;
    ImageView image;

    Canvas() : pixels(rowBytes * grid) {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            std::memcpy(&pixels[i], marker, 4);
        image = ImageView{pixels.data(), static_cast<int>(rowBytes), grid, grid};
    }
};

// The plain engine, counting the texels it is asked for.
class CountingEngine : public TexelDataEvaluator {
public:
    void evaluateData(const EvalParams& params, const TexelRun* runs, int runCount, Needs needs,
                      TexelData* data) override {
        for (int r = 0; r < runCount; ++r)
            texels += runs[r].count;
        engine.evaluateData(params, runs, runCount, needs, data);
    }

    PlainEngine engine{2};
    long long texels = 0;
};

// The seahorse valley in a square window: texels that escape after many
// iterations, and a few minibrots inside.
EvalParams squareSeahorse() { return testviews::viewerParams(testviews::seahorse(), {1024, 1024}); }

ColourStyle styleOf(const std::string& colouring, const std::string& gradient = "") {
    ColourStyle style;
    style.colouring = colouring;
    style.gradient = gradient;
    return style;
}

void use(StagedPicture& staged, const ColourStyle& style) {
    std::string error;
    ASSERT_TRUE(staged.use(style, error)) << error;
}

// A whole scan on this thread, at the viewer's budget.
void scanAll(StagedPicture& staged, ScanCursor& cursor, const EvalParams& params,
             TexelDataEvaluator& evaluator, Canvas& canvas) {
    while (!cursor.renderDone)
        staged.scanSlice(cursor, 12000, params, evaluator, canvas.image);
}

std::vector<unsigned char> freshPicture(const ColourStyle& style, const EvalParams& params) {
    StagedPicture staged;
    use(staged, style);
    staged.newPicture();
    CountingEngine engine;
    ScanCursor cursor;
    Canvas canvas;
    scanAll(staged, cursor, params, engine, canvas);
    return canvas.pixels;
}

int differingTexels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        differ += std::memcmp(&a[i], &b[i], 4) != 0;
    return differ;
}

// After every slice, in every pass, colouring the kept data again changes
// no texel: not the blocks painted, not the band of the first pass under
// way, not the marker below it. At the end every texel keeps its own data.
TEST(StagedPicture, KeptDataReproducesThePictureAfterEverySlice) {
    const EvalParams params = squareSeahorse();
    StagedPicture staged;
    use(staged, styleOf("relief", "ember"));
    staged.newPicture();
    CountingEngine engine;
    ScanCursor cursor;
    Canvas canvas;
    int slices = 0;
    while (!cursor.renderDone) {
        // Slices that end in the middle of a row of blocks.
        staged.scanSlice(cursor, 30000, params, engine, canvas.image);
        const std::vector<unsigned char> shown = canvas.pixels;
        staged.recolour(cursor, canvas.image);
        ASSERT_EQ(differingTexels(shown, canvas.pixels), 0)
            << "after slice " << ++slices << ", pass of " << cursor.blockSize;
    }

    std::vector<TexelRun> rows;
    for (int r = 0; r < grid; ++r)
        rows.push_back(TexelRun{0, r, 1, grid});
    std::vector<TexelData> direct(static_cast<std::size_t>(grid) * grid);
    engine.evaluateData(params, rows.data(), grid, staged.needs(), direct.data());
    int differ = 0;
    for (std::size_t i = 0; i < direct.size(); ++i)
        differ += std::memcmp(&direct[i], &staged.kept().texels[i], sizeof(TexelData)) != 0;
    EXPECT_EQ(differ, 0);
}

// Every change the kept data can colour recolours the picture without one
// texel evaluated, into the picture a new scan in the new style gives; a
// colouring that needs what the data lacks is refused.
TEST(StagedPicture, RecolouringEvaluatesNothingAndGivesTheNewStylesPicture) {
    const EvalParams params = squareSeahorse();
    const ColourStyle first = styleOf("relief", "classic");
    struct Change {
        const char* what;
        ColourStyle style;
        bool covered;
    };
    std::vector<Change> changes;
    const auto changed = [&](const char* what, auto edit, bool covered = true) {
        ColourStyle style = first;
        edit(style);
        changes.push_back(Change{what, style, covered});
    };
    changed("another gradient", [](ColourStyle& s) { s.gradient = "ember"; });
    changed("a density of its own", [](ColourStyle& s) { s.density = 0.37; });
    changed("an offset", [](ColourStyle& s) { s.offset = 0.40625; });
    changed("the light turned", [](ColourStyle& s) { s.lightAngle = 300.0; });
    changed("an interior colour", [](ColourStyle& s) { s.interior[1] = 200; });
    changed("a linear stretch", [](ColourStyle& s) { s.stretch = Stretch::linear; });
    changed("distance: the same needs", [](ColourStyle& s) { s.colouring = "distance"; });
    changed("smooth: fewer needs", [](ColourStyle& s) { s.colouring = "smooth"; });
    changed("outline: fewer needs", [](ColourStyle& s) { s.colouring = "outline"; });
    changed(
        "phase: the phase, not kept", [](ColourStyle& s) { s.colouring = "phase"; }, false);

    StagedPicture staged;
    use(staged, first);
    staged.newPicture();
    CountingEngine engine;
    ScanCursor cursor;
    Canvas canvas;
    scanAll(staged, cursor, params, engine, canvas);
    const long long evaluated = engine.texels;
    ASSERT_GT(evaluated, grid * grid);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        EXPECT_EQ(staged.covers(change.style), change.covered);
        if (!change.covered)
            continue;
        use(staged, change.style);
        const ScanSlice rows = staged.recolour(cursor, canvas.image);
        EXPECT_EQ(rows.firstRow, 0);
        EXPECT_EQ(rows.endRow, grid);
        EXPECT_EQ(engine.texels, evaluated);
        EXPECT_EQ(differingTexels(canvas.pixels, freshPicture(change.style, params)), 0);
    }
}

// Until the lattice comes the picture is coloured with the last picture's
// density (1 before any); the lattice then gives the renderer's density
// and colours everything painted again, to the picture a scan with the
// density known from the start gives.
TEST(StagedPicture, AnAutomaticDensityIsProvisionalUntilTheLatticeComes) {
    const EvalParams params = squareSeahorse();
    const ColourStyle style = styleOf("smooth");
    const std::vector<unsigned char> expected = freshPicture(style, params);

    StagedPicture staged;
    use(staged, style);
    staged.newPicture();
    EXPECT_TRUE(staged.needsLattice());
    EXPECT_EQ(staged.density(), 1.0);
    PlainEngine engine(2);
    ScanCursor cursor;
    Canvas canvas;
    ScanPositions positions;
    std::vector<TexelData> data;
    // Slices evaluated elsewhere, as the deep engine's are, through the
    // first pass and into the second.
    while (cursor.blockSize == 8 || cursor.scanY < 512) {
        ScanCursor ahead = cursor;
        collectSlice(ahead, 6000, positions);
        data.resize(static_cast<std::size_t>(positions.count));
        engine.evaluateData(params, positions.runs.data(), static_cast<int>(positions.runs.size()),
                            staged.needs(), data.data());
        staged.paintSlice(cursor, 6000, data.data(), positions.count, canvas.image);
    }
    EXPECT_EQ(staged.density(), 1.0);

    std::vector<TexelData> lattice(staged.latticeTexels());
    engine.evaluateData(params, staged.lattice().data(), static_cast<int>(staged.lattice().size()),
                        needsContinuous, lattice.data());
    const ScanSlice recoloured = staged.takeLattice(lattice, cursor, canvas.image);
    EXPECT_FALSE(staged.needsLattice());
    EXPECT_EQ(staged.density(), automaticDensity(style.stretch, lattice));
    EXPECT_NE(staged.density(), 1.0);
    EXPECT_EQ(recoloured.endRow, grid);
    while (!cursor.renderDone)
        staged.scanSlice(cursor, 12000, params, engine, canvas.image);
    EXPECT_EQ(differingTexels(canvas.pixels, expected), 0);

    // The next view starts from this one's density; the same view scanned
    // again for another colouring keeps it resolved.
    const double resolved = staged.density();
    staged.restartPicture();
    EXPECT_FALSE(staged.needsLattice());
    staged.newPicture();
    EXPECT_TRUE(staged.needsLattice());
    EXPECT_EQ(staged.density(), resolved);
}

// The slices evaluated ahead carry texel data; the lattice follows the
// first pass. Painted as they come they give the picture of the scan on the
// caller's thread.
TEST(StagedPicture, SlicesEvaluatedAheadGiveTheScansPicture) {
    const EvalParams params = squareSeahorse();
    const ColourStyle style = styleOf("distance", "ocean");
    const std::vector<unsigned char> expected = freshPicture(style, params);

    StagedPicture staged;
    use(staged, style);
    staged.newPicture();
    PlainEngine engine(2);
    ScanAhead ahead;
    ahead.startData(engine, params, staged.needs(), staged.lattice());
    ScanCursor cursor;
    Canvas canvas;
    std::vector<EvaluatedSlice> slices;
    std::vector<TexelData> lattice;
    bool latticeCame = false;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(cursor.renderDone && latticeCame) && std::chrono::steady_clock::now() < guard) {
        ahead.awaitSlices(0.1, false);
        const bool latticeNow = ahead.takeLattice(lattice);
        // Slices come before the lattice that follows them: taken after it,
        // they hold all of the first pass.
        ahead.take(slices);
        for (const EvaluatedSlice& slice : slices) {
            ASSERT_TRUE(slice.indexes.empty());
            staged.paintSlice(cursor, slice.budget, slice.data.data(),
                              static_cast<int>(slice.data.size()), canvas.image);
        }
        if (latticeNow) {
            ASSERT_FALSE(latticeCame) << "the lattice comes once";
            latticeCame = true;
            EXPECT_NE(cursor.blockSize, 8) << "the lattice came before the first pass";
            staged.takeLattice(lattice, cursor, canvas.image);
        }
    }
    ASSERT_TRUE(cursor.renderDone);
    ASSERT_TRUE(latticeCame);
    EXPECT_EQ(differingTexels(canvas.pixels, expected), 0);
}

} // namespace
