// Speed of the engine without GL: evaluator iterations per second and whole renders.
#include "fractal/BlockScan.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/Views.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int grid = renderGridSize;

// The default view, and a deep one in the seahorse valley where most texels
// escape late and many never do.
const View defaultView = testviews::start();
const View deepView = testviews::deepSeahorse();

// As updateView sets them for an 800 x 600 window, with the view's limit.
EvalParams paramsFor(const View& view, int colourMode) {
    View v = view;
    v.colourMode = colourMode;
    return testviews::viewerParams(v);
}

// Iterations the evaluator runs for texel (x, y): the escape count, or the
// limit + 1 for a point that does not escape. A replica of the iteration,
// run outside the timed loops; escapeCountsMatch checks it against the
// evaluator itself.
int iterationsAt(const EvalParams& p, int px, int py) {
    const double cx = px * p.stepX + p.originX;
    const double cy = py * p.stepY + p.originY;
    double x = cx, y = cy, x2 = x * x, y2 = y * y;
    for (int n = 1;; ++n) {
        const double xNew = (x2 - y2) + cx;
        y = 2.0 * x * y + cy;
        x = xNew;
        x2 = x * x;
        y2 = y * y;
        if (n > p.maxIterations || !(x2 + y2 < p.bailout))
            return n;
    }
}

// Mode 2 gives n mod 1024 for an escape and 1024 otherwise, which the
// replica's count must reproduce.
bool escapeCountsMatch(const EvalParams& params, int stride) {
    EvalParams counts = params;
    counts.colourMode = 2;
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    for (int y = 0; y < grid; y += stride)
        for (int x = 0; x < grid; x += stride) {
            const int n = iterationsAt(params, x, y);
            const int expected = n > params.maxIterations ? 1024 : n % 1024;
            if (evaluatePoint(counts, x, y, ox.data(), oy.data()) != expected)
                return false;
        }
    return true;
}

// Total iterations over the texels of every stride-th row and column.
std::int64_t iterationsOverGrid(const EvalParams& params, int stride) {
    static std::map<std::pair<double, int>, std::int64_t> cache;
    const auto key = std::make_pair(params.stepX, stride);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::int64_t total = 0;
    for (int y = 0; y < grid; y += stride)
        for (int x = 0; x < grid; x += stride)
            total += iterationsAt(params, x, y);
    return cache[key] = total;
}

void reportIterations(benchmark::State& state, std::int64_t perRun) {
    state.counters["iterations/s"] =
        benchmark::Counter(static_cast<double>(perRun) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["iterations/run"] = static_cast<double>(perRun);
}

// evaluatePoint over every fourth texel of every fourth row.
void evaluator(benchmark::State& state, const View& view, int colourMode) {
    constexpr int stride = 4;
    const EvalParams params = paramsFor(view, colourMode);
    if (!escapeCountsMatch(params, 16)) {
        state.SkipWithError("the iteration count replica disagrees with the evaluator");
        return;
    }
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    for (auto _ : state) {
        int sum = 0;
        for (int y = 0; y < grid; y += stride)
            for (int x = 0; x < grid; x += stride)
                sum += evaluatePoint(params, x, y, ox.data(), oy.data());
        benchmark::DoNotOptimize(sum);
    }
    reportIterations(state, iterationsOverGrid(params, stride));
}

// One complete progressive render into a plain buffer, in slices of 12,000
// positions as the idle calls make it: 117 slices.
void render(benchmark::State& state, const View& view) {
    const EvalParams params = paramsFor(view, 5);
    if (!escapeCountsMatch(params, 16)) {
        state.SkipWithError("the iteration count replica disagrees with the evaluator");
        return;
    }
    std::vector<PaletteEntry> palette(paletteSize);
    generatePalette(1, palette.data());
    std::vector<unsigned char> pixels(static_cast<size_t>(grid) * grid * 4);
    ImageView image{pixels.data(), grid * 4, grid, grid};
    int slices = 0;
    for (auto _ : state) {
        ScanCursor cursor{0, 0, 8, 8, 0, false};
        slices = 0;
        while (!cursor.renderDone) {
            scanSlice(cursor, 12000, params, palette.data(), image);
            ++slices;
        }
        benchmark::ClobberMemory();
    }
    state.counters["slices"] = slices;
    reportIterations(state, iterationsOverGrid(params, 1));
}

} // namespace

BENCHMARK_CAPTURE(evaluator, default_view_mode5, defaultView, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluator, default_view_mode7, defaultView, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(evaluator, deep_view_mode5, deepView, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, default_view, defaultView)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, deep_view_4096, deepView)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
