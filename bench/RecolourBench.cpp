// The viewer's recolouring: a 1024 x 1024 kept data image coloured again in each named colouring, on one core, as a key does it.
//
// Each view is scanned once, in the colouring that needs the most of the
// texels (relief: the continuous count and the distance estimate; phase:
// the angle), off the clock. Timed is what a recolouring key costs before
// the upload: the style taken (the gradient read again where it changes)
// and every texel coloured from the kept data into the surface's pixels,
// on the calling thread alone.
#include "fractal/Engines.h"
#include "fractal/StagedPicture.h"
#include "fractal/platform/CpuFeatures.h"
#include "tests/support/Views.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int grid = renderGridSize;

struct Scanned {
    std::unique_ptr<StagedPicture> staged = std::make_unique<StagedPicture>();
    ScanCursor cursor;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(std::size_t{grid} * grid * 4);
    ImageView image{pixels.data(), grid * 4, grid, grid};
};

ColourStyle styleOf(const std::string& colouring, const std::string& gradient) {
    ColourStyle style;
    style.colouring = colouring;
    style.gradient = gradient;
    return style;
}

// The view scanned completely in `colouring`, as the viewer leaves it.
Scanned& scanned(const View& view, const std::string& colouring) {
    static std::vector<std::pair<std::string, std::unique_ptr<Scanned>>> done;
    const std::string key = std::to_string(view.viewWidth) + colouring;
    for (auto& entry : done)
        if (entry.first == key)
            return *entry.second;
    auto picture = std::make_unique<Scanned>();
    std::string error;
    picture->staged->use(styleOf(colouring, ""), error);
    picture->staged->newPicture();
    PlainEngine engine;
    const EvalParams params = testviews::viewerParams(view, FrameSize{grid, grid});
    while (!picture->cursor.renderDone)
        picture->staged->scanSlice(picture->cursor, 12000, params, engine, picture->image);
    done.emplace_back(key, std::move(picture));
    return *done.back().second;
}

// Alternates between two styles the kept data covers, so that every
// iteration is a real change: a gradient, or a setting the colour reads.
void recolour(benchmark::State& state, const View& view, const std::string& kept, ColourStyle a,
              ColourStyle b) {
    Scanned& picture = scanned(view, kept);
    std::string error;
    bool flip = false;
    for (auto _ : state) {
        picture.staged->use(flip ? a : b, error);
        picture.staged->recolour(picture.cursor, picture.image);
        benchmark::DoNotOptimize(picture.pixels.data());
        flip = !flip;
    }
    state.counters["texels/s"] = benchmark::Counter(static_cast<double>(grid) * grid,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void registerAll() {
    const struct {
        const char* name;
        View view;
    } views[] = {{"start", testviews::start()}, {"seahorse", testviews::seahorse()}};
    for (const auto& v : views) {
        const View view = v.view;
        for (const char* colouring : {"smooth", "distance", "relief", "outline"}) {
            const std::string name = std::string(v.name) + "/" + colouring;
            benchmark::RegisterBenchmark((name + "/gradient").c_str(), [=](benchmark::State& s) {
                recolour(s, view, "relief", styleOf(colouring, "classic"),
                         styleOf(colouring, "ember"));
            })->Unit(benchmark::kMillisecond);
            ColourStyle lit = styleOf(colouring, "classic");
            lit.lightAngle = 60.0;
            lit.offset = 0.25;
            benchmark::RegisterBenchmark((name + "/offset+light").c_str(), [=](benchmark::State&
                                                                                   s) {
                recolour(s, view, "relief", styleOf(colouring, "classic"), lit);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((std::string(v.name) + "/phase/gradient").c_str(),
                                     [=](benchmark::State& s) {
                                         recolour(s, view, "phase", styleOf("phase", "classic"),
                                                  styleOf("phase", "ember"));
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The colouring is plain C++ for the compiler's baseline instruction
    // set: no kernel of InstructionSets.h runs in it.
    std::printf("%s, one thread\n", processorName().c_str());
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
