// What N x N samples a pixel cost against one: a 1024 x 1024 still's evaluation, from the engine's preparation to the last pixel's values, without the encoder.
//
// Usage: supersample_bench [--samples=N] [--threads=T] [--rounds=R] [--colouring=NAME]
//                          [LOCATION...]
// A location is a file of ../shared/locations (1e14.txt, 1e50.txt, ...),
// or "plain" and "plain-1e-6" for two views above the switch. The plain and
// the sampled renders alternate, round after round, and the fastest of each
// is kept, so that a machine's drift weighs on both alike.
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "fractal/platform/Seconds.h"
#include "tool/BandEvaluator.h"
#include "tool/EnginePreparation.h"
#include "tool/ImageEncoding.h"
#include "tool/Options.h"
#include "tool/RenderToFiles.h"
#include "tool/ViewText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> viewArgs(const std::string& location) {
    if (location == "plain")
        return {"--center-x=-0.75", "--view-width=3"};
    if (location == "plain-1e-6")
        return {"--center-x=-0.743643887037151", "--center-y=0.13182590420533",
                "--view-width=1e-6"};
    return {"--location=" FRACTAL_LOCATIONS_DIR "/" + location};
}

std::string colouring; // empty: the location's own

bool requestFor(const std::string& location, int samples, int threads, RenderRequest& request,
                int side = 1024) {
    std::vector<std::string> words = {"supersample_bench", "--width=" + std::to_string(side),
                                      "--height=" + std::to_string(side),
                                      "--supersample=" + std::to_string(samples)};
    if (threads > 0)
        words.push_back("--threads=" + std::to_string(threads));
    for (const std::string& w : viewArgs(location))
        words.push_back(w);
    if (!colouring.empty())
        words.push_back("--colouring=" + colouring);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    std::string error;
    if (parseOptions(static_cast<int>(argv.size()), argv.data(), request, error) !=
        ParseOutcome::render) {
        std::fprintf(stderr, "supersample_bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

// One render's evaluation: the engine prepared, every row's values.
double timeRender(const RenderRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    PictureColours colours;
    std::string error;
    coloursFor(request.view, colours, error);
    const PixelLayout layout = layoutFor(request);
    BandEvaluator evaluator(pictureOf(request), request.threads, nullptr, &colours, layout);
    Progress silent(false);
    if (!prepareEngine(evaluator.engine(), request, silent, error)) {
        std::fprintf(stderr, "supersample_bench: %s\n", error.c_str());
        return -1.0;
    }
    resolveDensity(colours, evaluator.engine(), request);
    const int rows = 16;
    std::vector<int> values(static_cast<size_t>(request.width) * rows *
                            static_cast<size_t>(layout.valuesPerPixel()));
    for (int first = 0; first < request.height; first += rows)
        evaluator.ahead().evaluate(renderParams(request), request.width, first,
                                   std::min(rows, request.height - first), values.data());
    return secondsSince(start);
}

int intOption(const char* arg, const char* name, int fallback) {
    const size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? std::atoi(arg + n) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    int samples = 3, threads = 0, rounds = 3;
    std::vector<std::string> locations;
    for (int i = 1; i < argc; ++i) {
        samples = intOption(argv[i], "--samples=", samples);
        threads = intOption(argv[i], "--threads=", threads);
        rounds = intOption(argv[i], "--rounds=", rounds);
        if (std::strncmp(argv[i], "--colouring=", 12) == 0)
            colouring = argv[i] + 12;
        if (std::strncmp(argv[i], "--", 2) != 0)
            locations.push_back(argv[i]);
    }
    if (locations.empty())
        locations = {"plain", "plain-1e-6", "1e14.txt", "1e50.txt"};
    std::printf("%s, %s, %d x %d samples, 1024 x 1024, %s threads, %s\n", processorName().c_str(),
                instructionSetName(bestInstructionSet()), samples, samples,
                threads ? std::to_string(threads).c_str() : "all",
                colouring.empty() ? "the locations' colouring" : colouring.c_str());
    std::printf("%-12s %10s %10s %8s %12s %8s\n", "location", "plain s", "sampled s", "ratio",
                "N times s", "ratio");
    for (const std::string& location : locations) {
        // The third is the picture of the samples' size, one sample a pixel:
        // what the engine alone costs for as many samples.
        RenderRequest plain, sampled, large;
        if (!requestFor(location, 1, threads, plain) ||
            !requestFor(location, samples, threads, sampled) ||
            !requestFor(location, 1, threads, large, 1024 * samples))
            return 1;
        double best1 = 1e300, bestN = 1e300, bestLarge = 1e300;
        for (int r = 0; r < rounds; ++r) {
            best1 = std::min(best1, timeRender(plain));
            bestN = std::min(bestN, timeRender(sampled));
            bestLarge = std::min(bestLarge, timeRender(large));
        }
        std::printf("%-12s %10.3f %10.3f %8.2f %12.3f %8.2f\n", location.c_str(), best1, bestN,
                    bestN / best1, bestLarge, bestLarge / best1);
    }
    return 0;
}
