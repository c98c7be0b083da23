// Deep renders of the public locations: where the time goes (reference orbit, table, texels) and how many iterations runs of the table take.
#include "fractal/PictureColours.h"
#include "fractal/deep/DeepEvaluator.h"
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "fractal/precise/Location.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The directory macro sits between adjacent string literals, so it must expand to a literal itself
// for the compiler to join them into one text. main prints this on stderr when parseOptions fails.
const char* const usage =
    "usage: deep_bench [--size N] [--threads N] [--mode M] [--colouring NAME] [--isa NAME]\n"
    "                  [--locations DIR] [NAME...]\n"
    "  Renders each location file DIR/NAME.txt (default: every file in DIR, by\n"
    "  default " FRACTAL_LOCATIONS_DIR ")\n"
    "  on an N x N grid (default 1024) with the location's own iteration limit,\n"
    "  in colour mode M (default 5) on N threads (default: every core), with the\n"
    "  lanes of instruction set NAME (scalar, sse2, avx2, avx512; default: the\n"
    "  best this processor runs). --colouring names one of the colouring stage's\n"
    "  own (smooth, distance, relief, ...) instead of a mode: the texels' data\n"
    "  and their colours, the automatic density's lattice included.\n";

struct Options {
    int size = 1024;
    // 0 leaves the count to the evaluator. The command line cannot ask for 0, as positiveNumber
    // refuses it, so only this default gives it.
    int threads = 0;
    int mode = static_cast<int>(ColourMode::oddEvenBy4);
    std::string colouring; // empty: the mode
    InstructionSet isa = bestInstructionSet();
    std::filesystem::path directory = FRACTAL_LOCATIONS_DIR;
    std::vector<std::string> names;
};

// Accepts a whole decimal number from 1 to 65536 and leaves out untouched otherwise. "12x" fails
// because end stops at the x, an empty text because nothing was read, and a number too large for
// long because strtol clamps it far above the limit.
bool positiveNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1 << 16)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Stops at the first bad argument, so o may be partly filled when this returns false. An option
// given last without its value matches none of the hasValue branches and, starting with a dash,
// ends in the final refusal. A repeated option overrides the earlier one, while names add up.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (!positiveNumber(argv[++i], o.size))
                return false;
        } else if (a == "--threads" && hasValue) {
            if (!positiveNumber(argv[++i], o.threads))
                return false;
        } else if (a == "--mode" && hasValue) {
            int mode = 0;
            // Mode 0 is valid but positiveNumber refuses it, so the text "0" is let through here
            // with mode still at its initial 0.
            if (!positiveNumber(argv[++i], mode) && std::string(argv[i]) != "0")
                return false;
            if (mode > 7)
                return false;
            o.mode = mode;
        } else if (a == "--colouring" && hasValue) {
            o.colouring = argv[++i];
            const Colouring* c = findColouring(o.colouring);
            // A colouring that has a palette mode is refused here; those modes are reached with
            // --mode.
            if (!c || c->paletteMode >= 0)
                return false;
        } else if (a == "--isa" && hasValue) {
            const std::string name = argv[++i];
            bool known = false;
            // The name is looked up only among the sets this processor supports, so a misspelt set
            // and an unsupported one get the same message.
            for (const InstructionSet isa : supportedInstructionSets())
                if (name == instructionSetName(isa)) {
                    o.isa = isa;
                    known = true;
                }
            if (!known) {
                std::fprintf(stderr, "%s: not an instruction set this processor runs\n",
                             name.c_str());
                return false;
            }
        } else if (a == "--locations" && hasValue) {
            o.directory = argv[++i];
        } else if (!a.empty() && a[0] != '-') {
            o.names.push_back(a);
        } else {
            return false;
        }
    }
    return true;
}

// The location files to render, by name (the file name without .txt).
std::vector<std::filesystem::path> locationFiles(const Options& o) {
    std::vector<std::filesystem::path> files;
    // Names given on the command line keep their order, and a repeated one is rendered again.
    // Whether the file exists is not checked here: readLocation reports a missing one.
    if (!o.names.empty()) {
        for (const std::string& name : o.names)
            files.push_back(o.directory / (name + ".txt"));
        return files;
    }
    // With the error code, a directory that cannot be opened gives an empty iteration instead of
    // an exception, and main then reports that there are no location files.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(o.directory, error))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps the table's rows in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool readLocation(const std::filesystem::path& file, Location& location) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", file.string().c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseLocation(text.str(), location, error)) {
        std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
        return false;
    }
    return true;
}

// The file's centre and zoom; its limit, where it gives one, as the
// request's own. The rest is the bench's.
DeepRequest requestFor(const Location& location, int size, int mode) {
    // The fields left true stay the bench's own; the three cleared here are the ones layLocation
    // takes from the file.
    ViewFields benchOwn = everyViewField();
    benchOwn.centerX = benchOwn.centerY = benchOwn.extent = false;
    DeepRequest request;
    layLocation(location, benchOwn, request.view);
    request.view.colourMode = mode;
    request.grid = GridSize{size, size};
    // Without a limit in the file, the limit is worked out from the view and the grid, so both
    // must be set before this.
    request.maxIterations = location.given.fixedIterations
                                ? location.view.fixedIterations
                                : iterationLimitFor(request.view, request.grid);
    return request;
}

// Every texel of the grid in one call, a run per row; returns the share of
// texels that stayed inside.
double renderTexels(DeepEvaluator& evaluator, const DeepReference& reference, int size, int mode) {
    std::vector<TexelRun> runs;
    for (int row = 0; row < size; ++row)
        runs.push_back(TexelRun{0, row, 1, size});
    // The factors are widened before multiplying: the largest size, 65536, gives 4,294,967,296
    // texels, which an int cannot hold.
    std::vector<int> indexes(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    EvalParams params{};
    params.colourMode = mode;
    params.maxIterations = static_cast<int>(reference.maxIterations());
    evaluator.evaluate(params, runs.data(), size, indexes.data());
    const long long inside = std::count(indexes.begin(), indexes.end(), insideIndex);
    return static_cast<double>(inside) / static_cast<double>(indexes.size());
}

// The same through the colouring stage: the density lattice, then every
// texel's data and colour.
double colourTexels(DeepEvaluator& evaluator, const DeepReference& reference, int size,
                    const std::string& colouring) {
    PictureColours colours;
    ColourStyle style;
    style.colouring = colouring;
    std::string error;
    // A refused style ends the whole program, unlike a bad location file, which costs only its own
    // row.
    if (!colours.useStyle(style, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    EvalParams params{};
    params.maxIterations = static_cast<int>(reference.maxIterations());
    // The lattice is evaluated inside the caller's timed stretch, so its cost is part of the
    // texels column.
    colours.resolveDensity(evaluator, params, GridSize{size, size});
    std::vector<TexelRun> runs;
    for (int row = 0; row < size; ++row)
        runs.push_back(TexelRun{0, row, 1, size});
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::vector<TexelData> data(count);
    // needs() tells the evaluator which data this style's colours use, so the time depends on the
    // colouring chosen.
    evaluator.evaluateData(params, runs.data(), size, colours.needs(), data.data());
    std::vector<int> packed(count);
    // The packed colours are not used afterwards; they are made so that their cost is timed.
    colours.pack(data.data(), count, packed.data());
    const long long inside =
        std::count_if(data.begin(), data.end(), [](const TexelData& t) { return t.inside(); });
    return static_cast<double>(inside) / static_cast<double>(count);
}

// Prints one table row, or a message on stderr and returns false when the file cannot be read or
// its reference cannot be built. The evaluator is shared by all locations, so each call gives it
// its own reference before evaluating.
bool benchLocation(const std::filesystem::path& file, const Options& o, DeepEvaluator& evaluator) {
    Location location;
    if (!readLocation(file, location))
        return false;
    DeepRequest request = requestFor(location, o.size, o.mode);
    // The evaluator's actual count, not o.threads, which may still be 0.
    request.tableThreads = evaluator.threadCount();
    const auto buildStart = std::chrono::steady_clock::now();
    std::shared_ptr<const DeepReference> reference;
    const Preparation status = DeepReference::build(request, reference);
    const double buildSeconds = secondsSince(buildStart);
    if (status != Preparation::ready) {
        std::fprintf(stderr, "%s: %s\n", file.string().c_str(), preparationText(status));
        return false;
    }
    // Must come after a successful build and before the texels, which are evaluated against this
    // reference.
    evaluator.use(reference);
    const auto texelStart = std::chrono::steady_clock::now();
    const double inside = o.colouring.empty()
                              ? renderTexels(evaluator, *reference, o.size, o.mode)
                              : colourTexels(evaluator, *reference, o.size, o.colouring);
    const double texelSeconds = secondsSince(texelStart);
    const DeepCounts c = evaluator.counts();
    // The total adds the whole build's wall time to the texels, so it also holds build work
    // outside the orbit and table columns. The share is the iterations done in runs over all
    // iterations: 750 of 1000 prints 75.0%. Bytes are divided by 2^20, so 3,145,728 prints 3.0.
    std::printf("%-8s %9lld %8.2f %8.2f %8.3f %8.3f %15lld %13lld %15lld %6.1f%% %8.1f %7.1f%%\n",
                file.stem().string().c_str(), request.maxIterations, reference->orbitSeconds(),
                reference->tableSeconds(), texelSeconds, buildSeconds + texelSeconds, c.iterations,
                c.stepped, c.inRuns,
                100.0 * static_cast<double>(c.inRuns) / static_cast<double>(c.iterations),
                static_cast<double>(reference->bytes()) / (1 << 20), 100.0 * inside);
    // Shows each row as soon as it is done, even when the output goes to a pipe or file and would
    // otherwise be buffered.
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::vector<std::filesystem::path> files = locationFiles(o);
    if (files.empty()) {
        std::fprintf(stderr, "no location files in %s\n", o.directory.string().c_str());
        return 1;
    }
    DeepEvaluator evaluator(o.threads, o.isa);
    std::printf("%s; lanes: %s\n", processorName().c_str(),
                instructionSetName(evaluator.instructionSet()));
    const std::string colouring =
        o.colouring.empty() ? "colour mode " + std::to_string(o.mode) : o.colouring;
    std::printf("%d x %d texels, %s, %d threads; times in seconds, the reference in MiB\n", o.size,
                o.size, colouring.c_str(), evaluator.threadCount());
    // The column widths repeat those of the row format in benchLocation; change both together.
    std::printf("%-8s %9s %8s %8s %8s %8s %15s %13s %15s %7s %8s %8s\n", "location", "limit",
                "orbit", "table", "texels", "total", "iterations", "stepped", "in runs", "share",
                "ref", "inside");
    bool allRendered = true;
    // The call stands left of the &&, so the remaining files are still rendered after one has
    // failed; the failure only shows in the exit status.
    for (const std::filesystem::path& file : files)
        allRendered = benchLocation(file, o, evaluator) && allRendered;
    return allRendered ? 0 : 1;
}
