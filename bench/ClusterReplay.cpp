// A cluster render replayed for many ranks: its bands timed here, then handed out as ranks would.
#include "fractal/Engines.h"
#include "fractal/Palette.h"
#include "fractal/deep/DeepEngine.h"
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "snapshot/PngWriter.h"
#include "tool/BandEvaluator.h"
#include "tool/BandPipeline.h"
#include "tool/EnginePreparation.h"
#include "tool/Options.h"
#include "tool/ViewText.h"
#include "tool/cluster/BandPlan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <queue>
#include <string>
#include <vector>

namespace {

// Estimates how a render spread over many ranks would scale, from timings taken on one machine.
// main separates its own options from the renderer's, cuts the image into bands for the largest
// rank count, and either times a sample of them or loads earlier timings. Bands not timed borrow a
// neighbour's cost. For each rank count the bands are then merged to that count's size and run
// through a simulated hand-out, whose finishing time is set against a perfect split of the work.
const char* const usage =
    "usage: cluster_replay [--every N] [--ranks A,B,...] [--gbps G] [--latency-us L]\n"
    "                      [--times FILE] [--rows R] FRACTAL-RENDER-OPTIONS...\n"
    "  Times every Nth band (default 8) of the image fractal-render-mpi would cut\n"
    "  the view into, on this machine's threads, and PNG-encodes those rows; then\n"
    "  replays the ranks' hand-out (default 16, 64 and 256 ranks, each a machine\n"
    "  like this one) on a network of G Gb/s (default 10) with L microseconds a\n"
    "  message (default 50). A band not timed costs what the timed band before\n"
    "  it cost. Also prints the reference's size and its broadcast time.\n"
    "  With --times, the timings are kept in FILE, and read from it instead of\n"
    "  timed again when it is there (for the same view, size, --every and\n"
    "  largest rank count).\n"
    "  With --rows, every rank count is replayed with bands of R rows (a\n"
    "  multiple of those timed) instead of the plan's: other piece sizes.\n"
    "  The poster of the README:\n"
    "    cluster_replay --location=../shared/locations/1e50.txt \\\n"
    "        --width=16384 --height=16384\n";

// The steady clock never runs backwards, so a change of the system's time cannot distort a timing.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Speeds are held in bits and seconds; main converts from the Gb/s and microseconds of the command
// line. The defaults are repeated in the usage text, so change both together.
struct Settings {
    std::string times; // where the timings are kept between runs
    int rows = 0;      // bands of this many rows instead of the plan's
    int every = 8;
    std::vector<int> ranks{16, 64, 256};
    double bitsPerSecond = 10e9;
    double latency = 50e-6;
};

// atoi stops at the comma and strchr then finds it, so "16,64" gives 16 and 64. A comma at the end
// adds nothing, and an item without digits counts as 0.
std::vector<int> numberList(const char* text) {
    std::vector<int> numbers;
    for (const char* p = text; *p;) {
        numbers.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p)
            break;
        ++p;
    }
    return numbers;
}

// What one band costs the network on its way back to rank 0.
struct Network {
    double latency;  // seconds a message
    double transfer; // seconds for a band's indexes
};

// The hand-out of the cluster render: every rank asks for a band when it
// sends its last; a band goes out only within the window ahead of the
// band the encoder takes; rank 0's main thread encodes the bands in order
// and answers nobody while it encodes; rank 0's own evaluation sends no
// messages. Returns the time from the first band out to the last encoded.
double replay(const std::vector<double>& band, double encodeEach, int ranks, int window,
              const Network& net) {
    struct Arrival {
        double at;
        int rank, band;
        bool operator>(const Arrival& o) const { return at > o.at; }
    };
    // std::greater turns the queue round, so that top() is the earliest arrival rather than the
    // latest.
    std::priority_queue<Arrival, std::vector<Arrival>, std::greater<Arrival>> arrivals;
    std::vector<int> waiting;
    // The list is used as a stack. Filled from the highest rank down, it gives rank 0 the first
    // band; later the rank that reported last is served first.
    for (int r = ranks - 1; r >= 0; --r)
        waiting.push_back(r);
    const int n = static_cast<int>(band.size());
    std::vector<char> finished(band.size(), 0);
    // With encoding at -1 before the first band, a window of 4 lets bands 0 to 3 go out, and band
    // 4 only once band 0 is being encoded.
    int next = 0, encoding = -1;
    double t = 0.0;
    const auto handOut = [&] {
        while (!waiting.empty() && next < n && next <= encoding + window) {
            const int r = waiting.back();
            waiting.pop_back();
            const double away = r == 0 ? 0.0 : net.latency;
            // Each band pays for its transfer alone: results that travel at the same moment do not
            // slow one another.
            const double back = r == 0 ? 0.0 : net.latency + net.transfer;
            arrivals.push({t + away + band[static_cast<size_t>(next)] + back, r, next});
            ++next;
        }
    };
    // For example, 2 ranks, a window of 2, two bands of 1 s, latency 0.1, transfer 0.2 and
    // encoding 0.5: band 0 arrives at 1.0 and is encoded by 1.5, band 1 has been there since 1.4,
    // and the result is 2.0.
    for (int e = 0; e < n; ++e) {
        handOut();
        while (!finished[static_cast<size_t>(e)]) {
            // The queue holds something here as long as ranks and window are at least 1: band e is
            // then within the window, so it is either out already or held up by ranks that are all
            // busy.
            const Arrival a = arrivals.top();
            arrivals.pop();
            // A result that came in while rank 0 was encoding is taken only now, so the clock must
            // not go back to its arrival.
            t = std::max(t, a.at);
            finished[static_cast<size_t>(a.band)] = 1;
            waiting.push_back(a.rank);
            handOut();
        }
        encoding = e;
        handOut();
        t += encodeEach;
    }
    return t;
}

// The sampled times carry no band numbers: entry i belongs to band i times --every, and main
// relies on that order.
struct Measured {
    double preparation = 0.0;    // seconds before the first band
    std::vector<double> sampled; // seconds of each timed band
    double encodeSeconds = 0.0;  // of all their rows
    int rows = 0;                // rows timed
};

// Reads what save writes: three numbers for preparation, encoding and rows, then one time for each
// sampled band. A file without any band time counts as a failure, and main then measures.
bool load(const std::string& path, Measured& m) {
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (!in)
        return false;
    double t = 0.0;
    bool ok = std::fscanf(in, "%lf %lf %d", &m.preparation, &m.encodeSeconds, &m.rows) == 3;
    while (ok && std::fscanf(in, "%lf", &t) == 1)
        m.sampled.push_back(t);
    std::fclose(in);
    return ok && !m.sampled.empty();
}

// A file that cannot be opened is passed over without a message; the run goes on with the timings
// in memory.
void save(const std::string& path, const Measured& m) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return;
    std::fprintf(out, "%.9g %.9g %d\n", m.preparation, m.encodeSeconds, m.rows);
    for (double t : m.sampled)
        std::fprintf(out, "%.9g\n", t);
    std::fclose(out);
}

void timeBands(const RenderRequest& request, RowEvaluator& rows, const BandPlan& plan, int every,
               Measured& m) {
    const EvalParams params = renderParams(request);
    PaletteEntry palette[paletteSize] = {};
    generatePalette(request.view.paletteIndex, palette);
    Image image(request.width, 0, PixelFormat::rgb8);
    for (int b = 0; b < plan.count; b += every) {
        const int first = b * plan.rows;
        // The last band may be shorter: 100 rows in bands of 16 leave 4 for band 6.
        const int count = std::min(plan.rows, request.height - first);
        std::vector<int> indexes(static_cast<size_t>(count) * static_cast<size_t>(request.width));
        // Only the evaluation lies between the two clock readings. Allocating the indexes and
        // colouring them count toward neither the band's time nor the encoding's.
        const auto start = std::chrono::steady_clock::now();
        rows.evaluate(params, request.width, first, count, indexes.data());
        m.sampled.push_back(secondsSince(start));
        const size_t at = image.bytes.size();
        // The sampled bands are joined into one image, 3 bytes a pixel, whose height grows with
        // them, so that a single encoding covers them all.
        image.bytes.resize(at + indexes.size() * 3);
        colourIndexes(palette, indexes.data(), indexes.size(), image.bytes.data() + at);
        m.rows += count;
        image.height = m.rows;
        // The total is rounded up: of 100 bands with every at 8, bands 0, 8 and so on to 96 are
        // timed, which makes 13.
        if (m.sampled.size() % 64 == 0)
            std::fprintf(stderr, "  %zu of %d bands timed\n", m.sampled.size(),
                         (plan.count + every - 1) / every);
    }
    // Writing to the null device keeps the disk's speed out of the encoding time.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    const RgbRowSource source = rowsOf(image);
    const auto start = std::chrono::steady_clock::now();
    writeRgbPng(sink, "replay.png", source, nullptr, 0, nullptr);
    m.encodeSeconds = secondsSince(start);
    std::fclose(sink);
}

// Every rank's preparation, then the sampled bands, on this machine.
bool measure(const RenderRequest& request, const Settings& s, const BandPlan& plan, Measured& m) {
    const int threads = threadsOrCores(request.threads);
    std::unique_ptr<Engine> engine = engineFor(pictureOf(request), threads);
    Progress quiet(false);
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    if (!prepareEngine(*engine, request, quiet, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    m.preparation = secondsSince(started);
    // Only a DeepEngine has a reference to report. The broadcast time is size over speed, so 125
    // MB at 10 Gb/s take 0.1 s; it is printed but enters no makespan.
    if (const auto* deep = dynamic_cast<const DeepEngine*>(engine.get())) {
        const double bytes = static_cast<double>(deep->reference()->bytes());
        std::printf("reference: %.1f MB; its broadcast at %.0f Gb/s: %.3f s at the least\n",
                    bytes / 1e6, s.bitsPerSecond / 1e9, bytes * 8.0 / s.bitsPerSecond);
    }
    RowEvaluator rows(*engine);
    timeBands(request, rows, plan, s.every, m);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    // Arguments not recognised below are passed on in their order behind the program's name, as
    // parseOptions takes an argument list. This includes an option of this tool written with "="
    // or lacking its value.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            s.every = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--ranks") == 0 && i + 1 < argc)
            s.ranks = numberList(argv[++i]);
        else if (std::strcmp(argv[i], "--gbps") == 0 && i + 1 < argc)
            s.bitsPerSecond = std::atof(argv[++i]) * 1e9;
        else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            s.rows = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--times") == 0 && i + 1 < argc)
            s.times = argv[++i];
        else if (std::strcmp(argv[i], "--latency-us") == 0 && i + 1 < argc)
            s.latency = std::atof(argv[++i]) * 1e-6;
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else
            args.push_back(argv[i]);
    }
    RenderRequest request;
    std::string error;
    if (parseOptions(static_cast<int>(args.size()), args.data(), request, error) !=
        ParseOutcome::render) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), usage);
        return 2;
    }
    const int threads = threadsOrCores(request.threads);
    std::printf("%s, %s, %d threads a rank; %d x %d\n", processorName().c_str(),
                instructionSetName(bestInstructionSet()), threads, request.width, request.height);

    // The bands are timed as the largest rank count would cut them; the smaller counts' bands are
    // put together from these.
    const int most = *std::max_element(s.ranks.begin(), s.ranks.end());
    const BandPlan plan = BandPlan::of(request.width, request.height, most);
    Measured m;
    if (s.times.empty() || !load(s.times, m)) {
        if (!measure(request, s, plan, m))
            return 1;
        if (!s.times.empty())
            save(s.times, m);
    }
    const double preparation = m.preparation;
    std::printf("preparation (reference and table, on every rank): %.2f s\n", preparation);
    std::vector<double> band(static_cast<size_t>(plan.count));
    // With every at 8, bands 0 to 7 take the first sample and bands 8 to 15 the second. The
    // samples must therefore come from the same plan and the same --every.
    for (size_t b = 0; b < band.size(); ++b)
        band[b] = m.sampled[b / static_cast<size_t>(s.every)];
    const double total = std::accumulate(band.begin(), band.end(), 0.0);
    // Encoding is spread evenly over the rows: 2 s for 1000 rows make 0.032 s for a band of 16.
    const double encodeEach = m.encodeSeconds / m.rows * plan.rows;
    const auto [cheapest, dearest] = std::minmax_element(m.sampled.begin(), m.sampled.end());
    std::printf("%d bands of %d rows, %zu timed: %.4f to %.4f s, one rank's total %.1f s; "
                "encoding %.2f ms a band\n",
                plan.count, plan.rows, m.sampled.size(), *cheapest, *dearest, total,
                encodeEach * 1e3);
    // An index travels as 4 bytes of 8 bits: 16 rows of 16384 pixels are 8388608 bits, about 0.84
    // ms at 10 Gb/s. The cast comes first so that the whole product is computed in double.
    const Network net{s.latency,
                      static_cast<double>(plan.rows) * request.width * 4 * 8 / s.bitsPerSecond};
    std::printf("%6s %6s %8s %12s %12s %10s %14s\n", "ranks", "rows", "window", "makespan s",
                "ideal s", "bands eff", "with prep eff");
    for (int r : s.ranks) {
        // A rank count that cuts bands of whole multiples of the timed ones
        // is replayed with its own bands, each the sum of those it covers.
        BandPlan p = BandPlan::of(request.width, request.height, r);
        p.rows = s.rows > 0 ? s.rows : p.rows;
        // Bands of 64 rows over timed ones of 16 merge 4 at a time. Where the rows do not divide
        // evenly, the timed bands are replayed as they are, still with this count's own window.
        const size_t merged = p.rows % plan.rows == 0 ? static_cast<size_t>(p.rows / plan.rows) : 1;
        if (merged == 1 && p.rows != plan.rows)
            std::printf("(%d ranks would take bands of %d rows; replayed with %d)\n", r, p.rows,
                        plan.rows);
        std::vector<double> own;
        // The last group takes what is left: 10 bands merged by 4 become groups of 4, 4 and 2.
        for (size_t b = 0; b < band.size(); b += static_cast<size_t>(merged))
            own.push_back(std::accumulate(
                band.begin() + static_cast<long>(b),
                band.begin() + static_cast<long>(std::min(band.size(), b + merged)), 0.0));
        // Encoding and transfer grow with the merged rows, and a shorter last band is charged as a
        // full one.
        const double times = static_cast<double>(merged);
        const Network rankNet{net.latency, net.transfer * times};
        const double makespan = replay(own, encodeEach * times, r, p.window, rankNet);
        // The ideal shares out the evaluation alone, without messages or encoding. A total of 100
        // s on 16 ranks gives 6.25 s, so a makespan of 8 s has an efficiency of 0.781.
        const double ideal = total / r;
        // The last column adds the preparation, which every rank repeats: with 2 s of it, the same
        // example gives 102 / (16 * 10), about 0.64.
        std::printf("%6d %6d %8d %12.2f %12.2f %10.3f %14.3f\n", r,
                    plan.rows * static_cast<int>(merged), p.window, makespan, ideal,
                    ideal / makespan, (preparation + total) / (r * (preparation + makespan)));
    }
    return 0;
}
