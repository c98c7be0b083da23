// The scan evaluated ahead on other threads: the same picture as the scan on the caller's thread, in the scan's order, and abandoned at once.
#include "fractal/Engines.h"
#include "fractal/ScanAhead.h"

#include "fractal/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Canvas {
    std::vector<unsigned char> pixels =
        std::vector<unsigned char>(static_cast<std::size_t>(renderGridSize) * renderGridSize * 4);
    ImageView image{pixels.data(), renderGridSize * 4, renderGridSize, renderGridSize};
};

Picture plainPicture() {
    View view;
    view.centerX = -0.7436;
    view.centerY = 0.1318;
    view.viewWidth = 0.01;
    Picture p;
    p.params = evalParams(view, view.geometryIn(FrameSize{800, 600}, renderGrid));
    return p;
}

// Every slice painted as it is taken, in order, gives the picture the scan
// on the caller's thread gives; the first slice is the coarsest pass's,
// and the slices cover the whole scan and no more.
TEST(ScanAhead, ItsSlicesPaintTheScansPictureInTheScansOrder) {
    const Picture picture = plainPicture();
    PaletteEntry palette[paletteSize];
    generatePalette(1, palette);
    PlainEngine engine(2);

    Canvas expected;
    ScanCursor direct;
    while (!direct.renderDone)
        scanSlice(direct, 12000, picture.params, palette, expected.image, engine);

    Canvas painted;
    ScanCursor cursor;
    ScanAhead ahead;
    ahead.start(engine, picture.params);
    std::vector<EvaluatedSlice> slices;
    bool first = true;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!cursor.renderDone && std::chrono::steady_clock::now() < guard) {
        ahead.awaitSlices(0.1, false);
        ahead.take(slices);
        for (const EvaluatedSlice& slice : slices) {
            ASSERT_FALSE(cursor.renderDone) << "a slice past the end";
            // A slice computes at most the positions it visits.
            ASSERT_LE(slice.indexes.size(), static_cast<std::size_t>(slice.budget));
            paintSlice(cursor, slice.budget, palette, painted.image, slice.indexes.data());
            if (first) {
                EXPECT_EQ(cursor.blockSize, 8);
                first = false;
            }
        }
    }
    ASSERT_TRUE(cursor.renderDone);
    EXPECT_TRUE(painted.pixels == expected.pixels);
    EXPECT_FALSE(ahead.awaitSlices(0.05, false)) << "nothing after the last slice";
}

// An engine whose every call runs until its cancel flag is set (or ten
// seconds pass): what a deep slice of slow texels looks like to the scan.
class EndlessEngine : public PlainEngine {
public:
    void cancelWith(const std::atomic<bool>* flag) override { cancel = flag; }
    void evaluate(const EvalParams&, const TexelRun*, int, int*) override {
        ++calls;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(cancel && cancel->load()) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelled = cancel && cancel->load();
    }

    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int> calls{0};
    std::atomic<bool> cancelled{false};
};

// stop() abandons the slice under way through the engine's cancel flag
// rather than waiting for its texels, drops it, and hands the engine back
// without the flag, so that its next calls run in full.
TEST(ScanAhead, StopCancelsTheSliceUnderWayAndHandsTheEngineBack) {
    EndlessEngine engine;
    ScanAhead ahead;
    ahead.start(engine, plainPicture().params);
    while (engine.calls == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ahead.stop();
    EXPECT_TRUE(engine.cancelled);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(engine.cancel, nullptr);
    std::vector<EvaluatedSlice> slices;
    ahead.take(slices);
    EXPECT_TRUE(slices.empty());
    EXPECT_FALSE(ahead.started());
}

} // namespace
