// Speed of the batch evaluator: iterations per second per instruction set and thread count.
#include "fractal/BlockScan.h"
#include "fractal/plain/BatchEvaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"
#include "tests/support/Views.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int grid = renderGridSize;

struct BenchView {
    const char* name;
    View view;
    int stride; // the iteration-rate runs evaluate every stride-th row and column
};

// The default view, where most texels escape within a few iterations and the
// cost per texel dominates, and a deep one in the seahorse valley where
// texels run to thousands of iterations.
const BenchView views[] = {
    {"default", testviews::start(), 1},
    {"deep", testviews::deepSeahorse(), 4},
};

// As updateView sets them for an 800 x 600 window, in the default mode 5.
EvalParams paramsFor(const BenchView& v) { return testviews::viewerParams(v.view); }

void reportIterations(benchmark::State& state, long long perRun) {
    state.counters["iterations/s"] =
        benchmark::Counter(static_cast<double>(perRun) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// One batch of every stride-th texel of every stride-th row.
void iterationRate(benchmark::State& state, const BenchView& view, InstructionSet isa,
                   int threads) {
    const EvalParams params = paramsFor(view);
    std::vector<double> columns, rows;
    for (int row = 0; row < grid; row += view.stride)
        for (int column = 0; column < grid; column += view.stride) {
            columns.push_back(column);
            rows.push_back(row);
        }
    std::vector<int> indexes(columns.size());
    BatchEvaluator evaluator(threads, isa);
    for (auto _ : state) {
        evaluator.evaluate(params, columns.data(), rows.data(), static_cast<int>(columns.size()),
                           indexes.data());
        benchmark::DoNotOptimize(indexes.data());
    }
    reportIterations(state, evaluator.lastIterations());
}

struct Canvas {
    std::vector<PaletteEntry> palette = std::vector<PaletteEntry>(paletteSize);
    std::vector<unsigned char> pixels = std::vector<unsigned char>(grid * grid * 4);
    ImageView image{pixels.data(), grid * 4, grid, grid};
    Canvas() { generatePalette(1, palette.data()); }
};

// A complete progressive render in slices of 12,000 positions, as the idle
// calls make it, painting included.
void completeRender(benchmark::State& state, const BenchView& view, InstructionSet isa,
                    int threads) {
    const EvalParams params = paramsFor(view);
    Canvas canvas;
    BatchEvaluator evaluator(threads, isa);
    for (auto _ : state) {
        ScanCursor cursor{0, 0, 8, 8, 0, false};
        while (!cursor.renderDone)
            scanSlice(cursor, 12000, params, canvas.palette.data(), canvas.image, evaluator);
        benchmark::ClobberMemory();
    }
}

// One renderStep's slice: 12,000 positions of the last pass, from the middle
// of the texture, of which 9,000 are computed.
void oneSlice(benchmark::State& state, const BenchView& view, InstructionSet isa, int threads) {
    const EvalParams params = paramsFor(view);
    Canvas canvas;
    BatchEvaluator evaluator(threads, isa);
    for (auto _ : state) {
        ScanCursor cursor{0, grid / 2, 1, 1, 1, false};
        scanSlice(cursor, 12000, params, canvas.palette.data(), canvas.image, evaluator);
        benchmark::ClobberMemory();
    }
}

std::string label(const char* what, const BenchView& view, InstructionSet isa, int threads) {
    return std::string(what) + "/" + view.name + "/" + instructionSetName(isa) + "/" +
           (threads == 0 ? "all_threads" : "1_thread");
}

void registerAll() {
    const InstructionSet best = bestInstructionSet();
    for (const BenchView& view : views) {
        for (InstructionSet isa : supportedInstructionSets())
            for (int threads : {1, 0})
                benchmark::RegisterBenchmark(label("iterations", view, isa, threads).c_str(),
                                             iterationRate, view, isa, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        for (InstructionSet isa : {InstructionSet::scalar, best})
            for (int threads : {1, 0})
                benchmark::RegisterBenchmark(label("render", view, isa, threads).c_str(),
                                             completeRender, view, isa, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(isa == InstructionSet::scalar ? 1 : 5);
        for (InstructionSet isa : {InstructionSet::scalar, best})
            for (int threads : {1, 0})
                benchmark::RegisterBenchmark(label("slice", view, isa, threads).c_str(), oneSlice,
                                             view, isa, threads)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
    }
}

// The console report, keeping the best iteration rate of each benchmark so
// that the speed-ups can be given from this one run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("iterations/s");
            if (run.run_type != Run::RT_Iteration || run.error_occurred ||
                rate == run.counters.end())
                continue;
            double& best = bestRates[run.run_name.function_name];
            best = std::max(best, rate->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double rate(const BenchView& view, InstructionSet isa, int threads) const {
        const auto found = bestRates.find(label("iterations", view, isa, threads));
        return found == bestRates.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> bestRates;
};

void printSpeedUps(const RateReporter& reporter) {
    std::printf("\nIteration rates over the scalar reference on one thread, and what all\n"
                "threads add to each instruction set (best of this run's repetitions):\n");
    std::printf("%-8s %-8s %12s %10s %12s %10s\n", "view", "isa", "1 thread", "x scalar",
                "all threads", "x 1 thread");
    for (const BenchView& view : views) {
        const double scalar = reporter.rate(view, InstructionSet::scalar, 1);
        for (InstructionSet isa : supportedInstructionSets()) {
            const double one = reporter.rate(view, isa, 1);
            const double all = reporter.rate(view, isa, 0);
            if (one <= 0.0 || scalar <= 0.0)
                continue;
            std::printf("%-8s %-8s %10.3fG/s %9.2fx %10.3fG/s %9.2fx\n", view.name,
                        instructionSetName(isa), one * 1e-9, one / scalar, all * 1e-9, all / one);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSpeedUps(reporter);
    benchmark::Shutdown();
    return 0;
}
