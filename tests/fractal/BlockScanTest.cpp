// The progressive block scan over a plain pixel buffer: budget, passes, skips, bands.
#include "fractal/BlockScan.h"

#include "fractal/engine/TexelEvaluator.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/Views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int grid = renderGridSize;
constexpr int rowBytes = grid * 4;
constexpr int fullBudget = 12000;

// The parameters updateView derives for a view of an 800 x 600 window.
EvalParams viewParams(double centerX, double centerY, double viewWidth, int colourMode) {
    View v;
    v.centerX = centerX;
    v.centerY = centerY;
    v.viewWidth = viewWidth;
    v.colourMode = colourMode;
    return testviews::viewerParams(v);
}

EvalParams defaultView(int colourMode = 5) {
    View v = testviews::start();
    v.colourMode = colourMode;
    return testviews::viewerParams(v);
}

// One render in progress: a surface-sized buffer, palette 1 and a cursor as
// updateView leaves it. The buffer starts with a colour no palette entry
// made opaque can have (alpha 0), so untouched texels show.
class Render {
public:
    explicit Render(const EvalParams& p)
        : params(p), palette(paletteSize), pixels(rowBytes * grid, 0) {
        generatePalette(1, palette.data());
        image = ImageView{pixels.data(), rowBytes, grid, grid};
    }
    Render(const Render&) = delete;

    ScanSlice step(int budget = fullBudget) {
        return scanSlice(cursor, budget, params, palette.data(), image);
    }

    const unsigned char* texel(int x, int y) const {
        return &pixels[static_cast<size_t>(y * rowBytes + x * 4)];
    }
    bool untouched(int x, int y) const { return texel(x, y)[3] == 0; }
    bool holdsEntry(int x, int y, int index) const {
        const unsigned char* t = texel(x, y);
        const PaletteEntry& e = palette[static_cast<size_t>(index)];
        return t[0] == e.red && t[1] == e.green && t[2] == e.blue && t[3] == 255;
    }

    EvalParams params;
    std::vector<PaletteEntry> palette;
    std::vector<unsigned char> pixels;
    ImageView image;
    ScanCursor cursor{0, 0, 8, 8, 0, false};
};

void expectCursor(const ScanCursor& c, int scanX, int scanY, int blockSize, int skipMask) {
    EXPECT_EQ(c.scanX, scanX);
    EXPECT_EQ(c.scanY, scanY);
    EXPECT_EQ(c.blockSize, blockSize);
    EXPECT_EQ(c.blockStep, blockSize == 0 ? 1 : blockSize);
    EXPECT_EQ(c.skipMask, skipMask);
    EXPECT_EQ(c.renderDone, blockSize == 0);
}

TEST(BlockScan, FirstCallCoversNinetyThreeRowsOfBlocksAndPartOfTheNext) {
    Render r(defaultView());
    const ScanSlice s = r.step();
    // 12,000 = 93 rows of 128 positions + 96 positions.
    expectCursor(r.cursor, 768, 744, 8, 0);
    EXPECT_EQ(s.firstRow, 0);
    EXPECT_EQ(s.endRow, 744);
    EXPECT_FALSE(s.completed);
    // The 96 blocks of the row in progress are painted, though not yet in
    // the band; the rest of that row and everything below is untouched.
    for (int y = 744; y < 752; ++y) {
        EXPECT_FALSE(r.untouched(767, y));
        EXPECT_TRUE(r.untouched(768, y));
    }
    EXPECT_TRUE(r.untouched(0, 752));
    EXPECT_FALSE(r.untouched(1023, 743));
}

TEST(BlockScan, SecondCallFinishesPassOneAndGoesOnInPassTwo) {
    Render r(defaultView());
    r.step();
    const ScanSlice s = r.step();
    // 4,384 positions finish pass 1; the other 7,616 are 29 rows of 256
    // positions of pass 2 and 192 more.
    expectCursor(r.cursor, 768, 116, 4, 7);
    EXPECT_EQ(s.firstRow, 0);
    EXPECT_EQ(s.endRow, 1024);
    EXPECT_FALSE(s.completed);
}

TEST(BlockScan, RenderTakes117CallsWithTheBandsOfTheRule) {
    Render r(defaultView());
    int calls = 0;
    for (;;) {
        const ScanCursor before = r.cursor;
        const ScanSlice s = r.step();
        ++calls;
        ASSERT_LE(calls, 117);
        const bool passChanged = r.cursor.blockSize != before.blockSize;
        EXPECT_EQ(s.completed, r.cursor.renderDone) << "call " << calls;
        if (passChanged) {
            // The whole texture, whatever the rest of the call did.
            EXPECT_EQ(s.firstRow, 0) << "call " << calls;
            EXPECT_EQ(s.endRow, grid) << "call " << calls;
        } else {
            // From the row where the call began to the last row of blocks it
            // completed; at least the starting row.
            EXPECT_EQ(s.firstRow, before.scanY) << "call " << calls;
            EXPECT_EQ(s.endRow, std::max(before.scanY + 1, r.cursor.scanY)) << "call " << calls;
        }
        if (s.completed)
            break;
    }
    EXPECT_EQ(calls, 117);
}

TEST(BlockScan, LastCallVisitsSixHundredFortyPositionsAndCompletes) {
    Render r(defaultView());
    for (int i = 0; i < 116; ++i)
        ASSERT_FALSE(r.step().completed);
    // 116 calls of 12,000 leave 1,392,640 - 1,392,000 = 640 positions.
    expectCursor(r.cursor, 384, 1023, 1, 1);
    const ScanCursor before = r.cursor;

    r.step(639);
    expectCursor(r.cursor, 1023, 1023, 1, 1);

    r.cursor = before;
    const ScanSlice s = r.step(640);
    EXPECT_TRUE(s.completed);
    EXPECT_EQ(s.firstRow, 0);
    EXPECT_EQ(s.endRow, grid);
    expectCursor(r.cursor, 0, 0, 0, 1);
}

TEST(BlockScan, CompletionStopsVisitingWithBudgetLeft) {
    Render r(defaultView(7));
    for (int i = 0; i < 116; ++i)
        r.step();
    orbitX[1] = std::nan("");
    const ScanSlice s = r.step(); // 11,360 positions of budget are left over
    ASSERT_TRUE(s.completed);
    expectCursor(r.cursor, 0, 0, 0, 1);
    // The last evaluation was texel (1023, 1023), not a position of a new pass.
    const double re = 1023 * r.params.stepX + r.params.originX;
    const double im = 1023 * r.params.stepY + r.params.originY;
    EXPECT_EQ(orbitX[1], (re * re - im * im) + re);
}

TEST(BlockScan, CallAfterCompletionComputesNothingAndBandsRowZero) {
    Render r(defaultView(7));
    while (!r.step().completed) {
    }
    const std::vector<unsigned char> image = r.pixels;
    for (int call = 0; call < 3; ++call) {
        orbitX[1] = std::nan("");
        const ScanSlice s = r.step();
        EXPECT_TRUE(std::isnan(orbitX[1])) << "an evaluation ran";
        EXPECT_FALSE(s.completed);
        EXPECT_EQ(s.firstRow, 0);
        EXPECT_EQ(s.endRow, 1);
        expectCursor(r.cursor, 0, 0, 0, 1);
    }
    EXPECT_TRUE(r.pixels == image);
}

TEST(BlockScan, HalfBudgetVisitsSixThousandPositions) {
    Render r(defaultView());
    const ScanSlice s = r.step(fullBudget / 2);
    // 6,000 = 46 rows of 128 positions + 112.
    expectCursor(r.cursor, 896, 368, 8, 0);
    EXPECT_EQ(s.endRow, 368);
}

// Every visit of a whole render, one position per call. An evaluation shows
// in orbit entry 1, the first iterate, which mode 7 stores on every call;
// a sentinel set before each call tells computed from skipped positions.
struct Visit {
    short x, y;
    signed char blockSize;
    bool evaluated;
};

struct VisitLog {
    std::vector<Visit> visits;
    std::vector<int> evaluationsPerTexel = std::vector<int>(grid * grid, 0);
    long wrongPointEvaluated = 0;
    long blocksNotFilled = 0;
    long skippedButWritten = 0;
};

const VisitLog& visitLog() {
    static const std::unique_ptr<VisitLog> log = [] {
        auto result = std::make_unique<VisitLog>();
        Render r(defaultView(7));
        std::vector<unsigned char> before(4);
        while (!r.cursor.renderDone) {
            const ScanCursor c = r.cursor;
            std::memcpy(before.data(), r.texel(c.scanX, c.scanY), 4);
            orbitX[1] = std::nan("");
            r.step(1);
            const bool evaluated = !std::isnan(orbitX[1]);
            result->visits.push_back(Visit{static_cast<short>(c.scanX), static_cast<short>(c.scanY),
                                           static_cast<signed char>(c.blockSize), evaluated});
            if (!evaluated) {
                result->skippedButWritten +=
                    std::memcmp(before.data(), r.texel(c.scanX, c.scanY), 4) != 0;
                continue;
            }
            ++result->evaluationsPerTexel[static_cast<size_t>(c.scanY * grid + c.scanX)];
            const double re = c.scanX * r.params.stepX + r.params.originX;
            const double im = c.scanY * r.params.stepY + r.params.originY;
            result->wrongPointEvaluated += orbitX[1] != (re * re - im * im) + re;
            // The whole block takes the corner's colour, made opaque.
            const unsigned char* corner = r.texel(c.scanX, c.scanY);
            for (int y = c.scanY; y < c.scanY + c.blockSize; ++y)
                for (int x = c.scanX; x < c.scanX + c.blockSize; ++x)
                    result->blocksNotFilled +=
                        corner[3] != 255 || std::memcmp(r.texel(x, y), corner, 4) != 0;
        }
        return result;
    }();
    return *log;
}

TEST(BlockScan, EveryTexelIsEvaluatedExactlyOnceAtItsOwnPoint) {
    const VisitLog& log = visitLog();
    EXPECT_EQ(log.visits.size(), 1392640u);
    for (size_t i = 0; i < grid * grid; ++i)
        ASSERT_EQ(log.evaluationsPerTexel[i], 1) << "texel " << i % grid << ", " << i / grid;
    EXPECT_EQ(log.wrongPointEvaluated, 0);
    EXPECT_EQ(log.blocksNotFilled, 0);
    EXPECT_EQ(log.skippedButWritten, 0);
}

TEST(BlockScan, EachPassSkipsTheCornersOfTheCoarserBlocks) {
    const VisitLog& log = visitLog();
    const struct {
        int blockSize, visited, skipped, coarser;
    } passes[] = {
        {8, 16384, 0, 0}, {4, 65536, 16384, 8}, {2, 262144, 65536, 4}, {1, 1048576, 262144, 2}};
    for (const auto& pass : passes) {
        int visited = 0, skipped = 0, wrongSkips = 0, offGrid = 0;
        for (const Visit& v : log.visits) {
            if (v.blockSize != pass.blockSize)
                continue;
            ++visited;
            skipped += !v.evaluated;
            offGrid += v.x % pass.blockSize != 0 || v.y % pass.blockSize != 0;
            const bool corner =
                pass.coarser != 0 && v.x % pass.coarser == 0 && v.y % pass.coarser == 0;
            wrongSkips += corner == v.evaluated;
        }
        EXPECT_EQ(visited, pass.visited) << "pass of block size " << pass.blockSize;
        EXPECT_EQ(skipped, pass.skipped) << "pass of block size " << pass.blockSize;
        EXPECT_EQ(wrongSkips, 0) << "pass of block size " << pass.blockSize;
        EXPECT_EQ(offGrid, 0) << "pass of block size " << pass.blockSize;
    }
}

// A pass that begins within a call starts with the row flag false: in the
// first row of the new pass the corners of the coarser blocks are skipped.
// The buffer is cleared just before the last position of the old pass, so
// every texel that the call paints shows.
TEST(BlockScan, PassChangeWithinACallSkipsTheCoarserCornersOfTheFirstRow) {
    const struct {
        int positionsBefore, lastX, newBlockSize;
    } changes[] = {{16383, 1016, 4}, {16384 + 65535, 1020, 2}, {16384 + 65536 + 262143, 1022, 1}};
    for (const auto& change : changes) {
        Render r(defaultView());
        r.step(change.positionsBefore);
        ASSERT_EQ(r.cursor.scanX, change.lastX);
        ASSERT_EQ(r.cursor.scanY, change.lastX);
        std::fill(r.pixels.begin(), r.pixels.end(), 0);
        const ScanSlice s = r.step(1 + 4);
        EXPECT_EQ(r.cursor.blockSize, change.newBlockSize);
        EXPECT_EQ(s.firstRow, 0);
        EXPECT_EQ(s.endRow, grid);
        EXPECT_FALSE(r.untouched(change.lastX, change.lastX));
        const int b = change.newBlockSize;
        // Positions 0, b, 2b, 3b of row 0: the even ones are coarser corners.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.untouched(k * b, 0), k % 2 == 0)
                << "block size " << b << ", column " << k * b;
    }
}

// Each texel of a finished render holds the colour of its own evaluation at
// the finest pass, opaque, whatever the buffer held before.
TEST(BlockScan, FinishedRenderShowsEveryTexelsOwnColour) {
    View juliaView = testviews::juliaSet();
    juliaView.viewWidth = 3.0;
    juliaView.colourMode = 3;
    const EvalParams julia = testviews::viewerParams(juliaView);
    const EvalParams views[] = {defaultView(5), defaultView(7), viewParams(-0.75, 0.1, 0.05, 4),
                                julia};
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    for (const EvalParams& p : views) {
        Render r(p);
        std::memset(r.pixels.data(), 0x5a, r.pixels.size());
        int calls = 0;
        while (!r.step().completed)
            ++calls;
        EXPECT_EQ(calls + 1, 117);
        long mismatches = 0;
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x)
                mismatches += !r.holdsEntry(x, y, evaluatePoint(p, x, y, ox.data(), oy.data()));
        EXPECT_EQ(mismatches, 0) << "colour mode " << p.colourMode;
    }
}

// Any evaluator can stand behind the batched scan. This one gives each
// texel an index made from its own column and row, and the palette turns
// every index into a colour of its own, so the pixels show which position's
// index each texel was painted with.
class PositionEvaluator : public TexelEvaluator {
public:
    static int indexAt(int column, int row) { return (column * 31 + row * 17) % paletteSize; }

    void evaluate(const EvalParams&, const TexelRun* runs, int runCount, int* indexes) override {
        int i = 0;
        for (const TexelRun* run = runs; run < runs + runCount; ++run)
            for (int k = 0; k < run->count; ++k) {
                const int column = run->column + run->step * k;
                ++evaluations[static_cast<size_t>(run->row * grid + column)];
                indexes[i++] = indexAt(column, run->row);
            }
    }

    std::vector<int> evaluations = std::vector<int>(grid * grid, 0);
};

TEST(BlockScan, AnyTexelEvaluatorGetsEachPositionOnceAndItsIndexesPaintedInRunOrder) {
    Render r(defaultView());
    for (int i = 0; i < paletteSize; ++i)
        r.palette[static_cast<size_t>(i)] = PaletteEntry{static_cast<unsigned char>(i & 0xff),
                                                         static_cast<unsigned char>(i >> 8), 0, 0};
    PositionEvaluator evaluator;
    const auto step = [&](int budget) {
        return scanSlice(r.cursor, budget, r.params, r.palette.data(), r.image, evaluator);
    };

    // The first slice: 8 x 8 blocks, each the colour of its corner.
    step(fullBudget);
    long wrongBlocks = 0;
    for (int y = 0; y < 744; ++y)
        for (int x = 0; x < grid; ++x)
            wrongBlocks += !r.holdsEntry(x, y, PositionEvaluator::indexAt(x & ~7, y & ~7));
    EXPECT_EQ(wrongBlocks, 0);

    // The rest, with budgets that end slices anywhere in a row.
    int calls = 1;
    while (!step(calls % 3 == 2 ? 6000 : 12001).completed)
        ASSERT_LE(++calls, 200);
    long wrongTexels = 0, notOnce = 0;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) {
            wrongTexels += !r.holdsEntry(x, y, PositionEvaluator::indexAt(x, y));
            notOnce += evaluator.evaluations[static_cast<size_t>(y * grid + x)] != 1;
        }
    EXPECT_EQ(wrongTexels, 0);
    EXPECT_EQ(notOnce, 0);
}

TEST(BlockScan, FillBlockPaintsExactlyItsRectangleOpaque) {
    std::vector<unsigned char> pixels(16 * 4 * 8, 0);
    ImageView image{pixels.data(), 16 * 4, 16, 8};
    const PaletteEntry colour{10, 20, 30, 0};
    BlockRect rect;
    setBlockRect(rect, 3, 2, 7, 5); // left, top, right, bottom
    fillBlock(image, rect, &colour);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const unsigned char* t = &pixels[static_cast<size_t>(y * 64 + x * 4)];
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            const unsigned char expected[4] = {static_cast<unsigned char>(inside ? 10 : 0),
                                               static_cast<unsigned char>(inside ? 20 : 0),
                                               static_cast<unsigned char>(inside ? 30 : 0),
                                               static_cast<unsigned char>(inside ? 255 : 0)};
            ASSERT_EQ(std::memcmp(t, expected, 4), 0) << x << ", " << y;
        }
}

TEST(BlockScan, EmptyRectanglesFillNothing) {
    std::vector<unsigned char> pixels(16 * 4 * 8, 0);
    ImageView image{pixels.data(), 16 * 4, 16, 8};
    const PaletteEntry colour{10, 20, 30, 40};
    BlockRect rect;
    for (auto [l, t, rt, b] :
         {std::array<int, 4>{4, 2, 4, 6}, {4, 3, 9, 3}, {9, 2, 4, 6}, {4, 6, 9, 2}}) {
        fillBlock(image, setBlockRect(rect, l, t, rt, b), &colour);
        EXPECT_TRUE(
            std::all_of(pixels.begin(), pixels.end(), [](unsigned char c) { return c == 0; }))
            << l << " " << t << " " << rt << " " << b;
    }
}

TEST(BlockScan, SetBlockRectStoresTopLeftRightBottom) {
    BlockRect rect{};
    BlockRect& same = setBlockRect(rect, 1, 2, 3, 4);
    EXPECT_EQ(&same, &rect);
    const int16_t stored[4] = {2, 1, 3, 4}; // top, left, right, bottom in memory order
    EXPECT_EQ(std::memcmp(&rect, stored, sizeof stored), 0);
}

// Views far beyond the usual ones still paint every texel with a palette
// colour and never address outside the buffer or the palette (the sanitizer
// build checks the second part).
TEST(BlockScan, ExtremeViewsRenderCompletely) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const struct {
        double centerX, centerY, width;
    } views[] = {{40.0, 0.0, 0.0},  {-0.5, 0.000001, inf}, {-0.5, 0.0, nan},
                 {1e75, 0.0, 1e60}, {0.0, 1e300, 1e300},   {-1e308, 1e308, 1.7e308}};
    for (const auto& v : views)
        for (int mode : {3, 4, 7}) {
            Render r(viewParams(v.centerX, v.centerY, v.width, mode));
            int calls = 1;
            while (!r.step().completed)
                ASSERT_LE(++calls, 117);
            // Such views are nearly uniform: look up the last colour first.
            long bad = 0;
            int last = 0;
            for (int y = 0; y < grid; ++y)
                for (int x = 0; x < grid; ++x) {
                    if (r.holdsEntry(x, y, last))
                        continue;
                    int i = 0;
                    while (i < paletteSize && !r.holdsEntry(x, y, i))
                        ++i;
                    bad += i == paletteSize;
                    last = i == paletteSize ? 0 : i;
                }
            EXPECT_EQ(bad, 0) << v.centerX << " " << v.width << " mode " << mode;
        }
}

} // namespace
