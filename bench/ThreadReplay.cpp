// A render's threads replayed for many thread counts: its pieces timed here on one thread, then handed out as the renderer would.
#include "bench/PieceTimings.h"
#include "bench/ThreadSchedule.h"
#include "fractal/engine/TexelFeed.h"
#include "fractal/kernels/EscapeKernels.h"
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "tool/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes to stdout for --help and to stderr after a bad command line. The defaults it quotes are
// written out by hand and repeat those of Settings, deepClaimTexels, poolSpinMicroseconds and
// linuxQuantum, so a change there needs one here.
const char* const usage =
    "usage: thread_replay [--threads-list A,B,...] [--rules=now|helping|start]\n"
    "                     [--cores C] [--piece N] [--spin-us S] [--quantum-us Q]\n"
    "                     [--times FILE]\n"
    "                     FRACTAL-RENDER-OPTIONS...\n"
    "  Times the render fractal-render would make of the view on one thread of\n"
    "  this machine, piece by piece: each run of N texels (default what the\n"
    "  engine's threads claim at a time: 8 deep, 128 plain), scaled to its row\n"
    "  evaluated whole; each row's copy into the PNG's bytes; each band's\n"
    "  compression; libpng's work on each row. Then replays, for each thread\n"
    "  count (default 2, 4, 8, 16, 32 and 64), how the renderer's threads share\n"
    "  that work out on as many cores (or on C cores: --cores 15 compares with\n"
    "  fractal-render --threads=N on a 15-core machine), and prints the\n"
    "  makespan, the ideal (all the work over the cores, or the longest chain\n"
    "  of it that one thread runs) and the efficiency, ideal / makespan.\n"
    "  The makespan runs from the first row to the last byte; the engine's\n"
    "  preparation (timed on one thread) comes before it. A pool thread out of\n"
    "  work keeps its core S microseconds (default 200, as WorkerPool does)\n"
    "  watching for more before it sleeps. A thread keeps its core while it has\n"
    "  work, or until it has run Q microseconds while others wait for one\n"
    "  (default Linux's turn: 750 times 1 + log2 of the cores, at most 8, so\n"
    "  3000 from 8 cores on); 0: until it blocks.\n"
    "  --rules picks the renderer's hand-out:\n"
    "    now      the engine on every thread; the encoder's thread only copies\n"
    "             rows and hands out bands to compress on as many task threads\n"
    "    helping  as at def3145: the engine on all threads but one, the\n"
    "             encoder's thread evaluating a whole slice alone rather than\n"
    "             wait for one, four slices held a thread\n"
    "    start    as at 91127c4: the same, eight slices held at most, and\n"
    "             libpng on the encoder's thread alone\n"
    "  With --times, the timings are kept in FILE, and read from it instead of\n"
    "  timed again when it is there for the same size, piece and band size\n"
    "  (the view is not checked).\n"
    "  For example:\n"
    "    thread_replay --location=../shared/locations/1e50.txt \\\n"
    "        --width=1024 --height=1024 --times=/tmp/1e50.times\n";

// What BandPipeline, BandEvaluator and the engines did with the threads.
struct Rules {
    const char* name;
    // A slice's upper bound in pixels, before cutSlices rounds down to whole rows.
    std::size_t maxPixelsPerSlice;
    std::size_t slicesPerThread; // 0: the slices do not depend on the threads
    // Read when slicesPerThread is 0: the picture is then cut into about this many slices, more
    // where maxPixelsPerSlice makes them smaller.
    std::size_t leastSlices;
    // Divided by a slice's pixels, this gives how many slices may be held at once, subject to the
    // two limits below.
    std::size_t pixelsHeld;
    std::size_t maxSlicesHeld;
    // Raises maxSlicesHeld once it gives more: at 4 a thread, 8 threads may hold 32 slices rather
    // than 8. 0 leaves the limit fixed.
    std::size_t slicesHeldPerThread;
    bool engineOnEveryThread; // else on all but one, the encoder's thread helping
    bool plainClaimsSeveral;  // chunksPerClaim's claims of several chunks
    PngWriting png;
};

constexpr std::size_t kibi = 1024;

// `now` is BandPipeline.cpp's and BandEvaluator.cpp's as they stand; keep
// it so when they change.
const Rules allRules[] = {
    {"now", 256 * kibi, 0, 32, 1024 * kibi, 8, 0, true, true, PngWriting::bands},
    {"helping", 64 * kibi, 16, 0, 512 * kibi, 8, 4, false, false, PngWriting::bands},
    {"start", 64 * kibi, 16, 0, 512 * kibi, 8, 0, false, false, PngWriting::libpng},
};

// DeepEvaluator's threads claim this many texels at a time.
constexpr int deepClaimTexels = 8;
// WorkerPool's threads watch this long for the next job before they sleep.
constexpr double poolSpinMicroseconds = 200;
// Linux's turn on a core before a thread that waits takes it: its base
// slice scaled by 1 + log2 of the cores, counting 8 at most.
double linuxQuantum(int cores) {
    // The loop finds the whole part of log2, stopping at 3: 1 core gives 0 and 750 microseconds, 6
    // cores give 2 and 2250, and 8 or more give 3 and 3000.
    int log2 = 0;
    while (log2 < 3 && (2 << log2) <= cores)
        ++log2;
    return 750e-6 * (1 + log2);
}

struct Settings {
    std::vector<int> threads{2, 4, 8, 16, 32, 64};
    const Rules* rules = &allRules[0];
    int cores = 0; // 0: as many as threads
    int piece = 0; // 0: the engine's claim
    double spin = poolSpinMicroseconds * 1e-6;
    // Negative means not given, because 0 is a setting of its own: no quantum at all.
    double quantum = -1.0; // Linux's for the cores
    std::string times;
};

// Reads "2,4,8" by letting atoi stop at each comma. A word that is no number, or one below 1,
// becomes 1; a trailing comma adds nothing, and an empty text gives an empty list, for which main
// prints no rows.
std::vector<int> numberList(const char* text) {
    std::vector<int> numbers;
    for (const char* p = text; *p;) {
        numbers.push_back(std::max(1, std::atoi(p)));
        p = std::strchr(p, ',');
        if (!p)
            break;
        ++p;
    }
    return numbers;
}

// BandPipeline's slices under the rules: whole rows, and how many are held.
void cutSlices(const Rules& r, const PieceTimings& t, int threads, HandOut& h) {
    const std::size_t width = static_cast<std::size_t>(t.width);
    const std::size_t height = static_cast<std::size_t>(t.height);
    // The pixels a slice would have if the picture were cut evenly. For 1024 x 1024, `now` gives
    // 1048576 / 32 = 32768 pixels, or 32 rows, whatever the threads; `helping` on 8 threads gives
    // 1048576 / 128 = 8192 pixels, or 8 rows.
    const std::size_t spread =
        width * height /
        (r.slicesPerThread ? r.slicesPerThread * static_cast<std::size_t>(threads) : r.leastSlices);
    // The division drops part rows, and the clamp keeps one row where a single row is already
    // wider than the limit.
    const std::size_t rows =
        std::clamp<std::size_t>(std::min(r.maxPixelsPerSlice, spread) / width, 1, height);
    const std::size_t count = (height + rows - 1) / rows;
    const std::size_t most =
        std::max(r.maxSlicesHeld, r.slicesHeldPerThread * static_cast<std::size_t>(threads));
    // At least two slices, so that one can be evaluated while another is copied. For 1024 x 1024,
    // `now` could hold 1048576 / 32768 = 32 but stops at 8; `helping` on 8 threads could hold 64
    // and stops at 32. The clamp needs `most` to be 2 or more, which a new entry in allRules must
    // respect.
    const std::size_t held = std::clamp<std::size_t>(r.pixelsHeld / (width * rows), 2, most);
    h.sliceRows = static_cast<int>(rows);
    // A picture cut into fewer slices than may be held cannot hold more than it has.
    h.slicesHeld = static_cast<int>(std::min(held, count));
}

HandOut handOutFor(const Rules& r, const PieceTimings& t, const Settings& s, int threads) {
    HandOut h;
    h.threads = threads;
    h.cores = s.cores > 0 ? s.cores : threads;
    h.spin = s.spin;
    // Depends on h.cores, not on the thread count, so the cores must be settled first: 64 threads
    // on 4 cores get the turn of 4 cores.
    h.quantum = s.quantum >= 0.0 ? s.quantum : linuxQuantum(h.cores);
    cutSlices(r, t, threads, h);
    // The replay gives the encoder a thread besides these. Under `now` it therefore comes on top
    // of a full pool; under the older rules the pool gives up one thread for it, except with a
    // single thread, where the pool keeps its one and the encoder does not help.
    h.poolThreads = r.engineOnEveryThread ? threads : std::max(1, threads - 1);
    h.encoderHelps = !r.engineOnEveryThread && threads > 1;
    if (!t.deep && r.plainClaimsSeveral) {
        // Needs the slice's rows and the pool's size, so it comes after cutSlices and poolThreads.
        // The claim, counted in kernel chunks, is turned into timed pieces: two chunks with pieces
        // half a chunk long make 4. A piece longer than the claim still counts as one.
        const int chunks = chunksPerClaim(t.width * h.sliceRows, kernelChunkLength, h.poolThreads);
        h.claimPieces = std::max(1, chunks * kernelChunkLength / t.pieceTexels);
    }
    h.png = r.png;
    return h;
}

// Takes this tool's own options out of the command line and leaves the rest, in order, to
// parseOptions. argv[0] stays in front because parseOptions is given a whole command line. False
// means that main prints the usage and exits with 2.
bool parse(int argc, char** argv, Settings& s, RenderRequest& request) {
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool known = name == "--threads-list" || name == "--rules" || name == "--cores" ||
                           name == "--piece" || name == "--times" || name == "--spin-us" ||
                           name == "--quantum-us";
        if (!known) {
            // Passed on untouched, so a misspelt option of this tool reaches parseOptions as if it
            // were the renderer's.
            args.push_back(argv[i]);
            continue;
        }
        // The last word names an option but there is no word after it to be its value.
        if (equals == std::string::npos && i + 1 == argc)
            return false;
        // Both "--cores=4" and "--cores 4" are taken; the second form uses up the next word,
        // whatever it looks like.
        const std::string value = equals == std::string::npos ? argv[++i] : arg.substr(equals + 1);
        if (name == "--threads-list")
            s.threads = numberList(value.c_str());
        else if (name == "--cores")
            s.cores = std::max(1, std::atoi(value.c_str()));
        else if (name == "--piece")
            s.piece = std::max(1, std::atoi(value.c_str()));
        else if (name == "--times")
            s.times = value;
        else if (name == "--spin-us")
            s.spin = std::max(0.0, std::atof(value.c_str())) * 1e-6;
        else if (name == "--quantum-us")
            s.quantum = std::max(0.0, std::atof(value.c_str())) * 1e-6;
        else {
            // Of the known names, --rules is the one left here. A name added to `known` needs its
            // own branch above, or its value would be looked up as rules.
            const auto match = std::find_if(std::begin(allRules), std::end(allRules),
                                            [&](const Rules& r) { return value == r.name; });
            if (match == std::end(allRules)) {
                std::fprintf(stderr, "no rules called '%s'\n", value.c_str());
                return false;
            }
            s.rules = match;
        }
    }
    std::string error;
    if (parseOptions(static_cast<int>(args.size()), args.data(), request, error) ==
        ParseOutcome::render)
        return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

bool timings(const RenderRequest& request, const Settings& s, PieceTimings& t) {
    // By default a piece is as long as one claim of the engine's threads, or one kernel chunk for
    // the plain engine, so that the replay can rebuild claims from whole pieces.
    const int piece = s.piece > 0 ? s.piece : request.deep() ? deepClaimTexels : kernelChunkLength;
    const int bandRows = pngBandRows(request.width, request.height);
    // A file that cannot be read, or was kept for another size, piece or band size, is not an
    // error: the pieces are timed afresh and the file is written anew.
    if (!s.times.empty() && loadTimings(s.times, request.width, request.height, piece, bandRows, t))
        return true;
    std::string error;
    if (!timePieces(request, piece, t, error)) {
        std::fprintf(stderr, "thread_replay: %s\n", error.c_str());
        return false;
    }
    // Failing to keep the timings costs a warning and no more, since those in memory still serve
    // this run.
    if (!s.times.empty() && !saveTimings(s.times, t))
        std::fprintf(stderr, "thread_replay: cannot write %s\n", s.times.c_str());
    return true;
}

double sum(const std::vector<double>& seconds) {
    double total = 0.0;
    for (double s : seconds)
        total += s;
    return total;
}

void printWork(const PieceTimings& t) {
    const RenderWork& w = t.work;
    std::size_t pieces = 0;
    for (const std::vector<double>& row : w.rowPieces)
        pieces += row.size();
    // The rows' time whole beside that of their pieces alone shows how much timing piece by piece
    // added before the pieces were scaled.
    std::printf("%s engine, %zu pieces of %d texels; on one thread: preparation %.3f s,\n"
                "  rows %.3f s (their pieces alone %.3f s), rows' copies %.3f s,\n"
                "  %zu bands of %d rows %.3f s, libpng %.3f s\n",
                t.deep ? "deep" : "plain", pieces, t.pieceTexels, t.preparation, t.rowsWhole,
                t.piecesAlone, sum(w.rowCopy), w.bandCompress.size(), w.bandRows,
                sum(w.bandCompress), sum(w.rowLibpng));
}

} // namespace

int main(int argc, char** argv) {
    // Looked for before any parsing, so that --help works anywhere on the line, even beside
    // options that would be refused.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    Settings s;
    RenderRequest request;
    if (!parse(argc, argv, s, request)) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::printf("%s, %s; %d x %d, rules %s\n", processorName().c_str(),
                instructionSetName(bestInstructionSet()), request.width, request.height,
                s.rules->name);
    // Timed or read once, then shared by every thread count below, so the rows of the table differ
    // by the hand-out and not by the noise of separate timings.
    PieceTimings t;
    if (!timings(request, s, t))
        return 1;
    printWork(t);
    std::printf("%7s %11s %9s %10s %9s %6s %5s %6s %6s\n", "threads", "makespan s", "ideal s",
                "efficiency", "+ prep s", "cores", "rows", "held", "helped");
    for (int threads : s.threads) {
        // Made anew for each count, since the slices, the cores, the quantum and the pool can all
        // change with it.
        const HandOut h = handOutFor(*s.rules, t, s, threads);
        const Replayed r = replayRender(t.work, h);
        // An ideal of 0.9 s against a makespan of 1.2 s gives an efficiency of 0.75. The
        // preparation is added at its full one-thread cost for every count and stays out of the
        // efficiency.
        std::printf("%7d %11.3f %9.3f %10.3f %9.3f %6d %5d %6d %6d\n", threads, r.makespan, r.ideal,
                    r.ideal / r.makespan, r.makespan + t.preparation, h.cores, h.sliceRows,
                    h.slicesHeld, r.helpedSlices);
    }
    return 0;
}
