// The engine alone on the view fractal-render would draw: the speed its renders are held to.
#include "fractal/Engines.h"
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "tool/BandEvaluator.h"
#include "tool/EnginePreparation.h"
#include "tool/Options.h"
#include "tool/ViewText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: engine_alone FRACTAL-RENDER-OPTIONS...\n"
    "  Prepares the engine fractal-render would use for the view, on the same\n"
    "  threads (--threads), and evaluates every texel of the image into palette\n"
    "  indexes, a million or so at a time, with no colours, no encoder and no\n"
    "  file; prints the preparation's and the texels' seconds and their sum.\n"
    "  A render that keeps its engine busy takes about the sum:\n"
    "    engine_alone --location=../shared/locations/1e50.txt --threads=8\n";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Texels per evaluate call, 1,048,576, before rounding down to whole rows.
constexpr std::size_t texelsACall = std::size_t{1} << 20;

} // namespace

int main(int argc, char** argv) {
    // Looked for in every position before parseOptions runs, so that --help prints this program's
    // usage and exits with 0.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    RenderRequest request;
    std::string error;
    // Any outcome but a render to make ends here, with the parser's error text above the usage.
    if (parseOptions(argc, argv, request, error) != ParseOutcome::render) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), usage);
        return 2;
    }
    // Settled once, so that the engine gets the same number of threads as the report prints.
    const int threads = threadsOrCores(request.threads);
    // Started before the engine is created, so its construction counts as preparation.
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Engine> engine = engineFor(pictureOf(request), threads);
    Progress quiet(false);
    if (!prepareEngine(*engine, request, quiet, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double preparation = secondsSince(started);
    const int width = request.width;
    // A width of 1920 gives 1048576 / 1920 = 546 rows. An image wider than 1,048,576 would give 0,
    // and the loop below would never advance, hence at least 1.
    const int rowsACall =
        std::max(1, static_cast<int>(texelsACall / static_cast<std::size_t>(width)));
    // Sized for one full batch and overwritten by each call, so memory does not grow with the
    // image's height.
    std::vector<int> indexes(static_cast<std::size_t>(rowsACall) * static_cast<std::size_t>(width));
    RowEvaluator rows(*engine);
    const EvalParams params = renderParams(request);
    const auto evaluating = std::chrono::steady_clock::now();
    // The last batch may be shorter: at 1920 x 1080 the calls start at rows 0 and 546 and cover
    // 546 and 534 rows.
    for (int first = 0; first < request.height; first += rowsACall)
        rows.evaluate(params, width, first, std::min(rowsACall, request.height - first),
                      indexes.data());
    const double texels = secondsSince(evaluating);
    std::printf("%s, %s, %d threads, %d x %d, %s\n", processorName().c_str(),
                instructionSetName(bestInstructionSet()), threads, width, request.height,
                engine->description().c_str());
    std::printf("preparation %.3f s, texels %.3f s, total %.3f s\n", preparation, texels,
                preparation + texels);
    return 0;
}
