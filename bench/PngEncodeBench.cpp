// The PNG encoder alone: libpng's writeRgbPng against the band-parallel writer on 1 to N threads.
//
// Usage: png_encode_bench POSTER.png [--rounds=R] [--band-bytes=B] [THREADS...]
// POSTER.png is any 8-bit RGB PNG, e.g. the encoder-bound poster
//     fractal-render --center-x=-0.743643887037151 --center-y=0.13182590420533
//                    --view-width=0.003 --width=4096 --height=4096 -o poster.png
// Its pixels are held in memory and encoded to a temporary file by each
// writer in turn, round after round, so that a machine's drift weighs on all
// alike; the fastest time of each and its file size are printed.
#include "fractal/platform/Seconds.h"
#include "snapshot/ParallelPng.h"
#include "snapshot/PngReader.h"
#include "snapshot/PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Timing {
    int threads; // 0: libpng
    double best = 1e30;
    long bytes = 0;
};

// Seconds for one encoding; the file's size lands in `bytes`.
std::size_t bandBytes = PngBands{}.bandBytes;

double encode(const Image& image, int threads, long& bytes) {
    std::FILE* out = std::tmpfile();
    if (!out)
        std::exit(1);
    const RgbRowSource source = rowsOf(image);
    const auto start = std::chrono::steady_clock::now();
    const bool written = threads == 0 ? writeRgbPng(out, "poster.png", source, nullptr, 0, nullptr)
                                      : writeRgbPngInBands(out, "poster.png", source, nullptr, 0,
                                                           PngBands{threads, bandBytes});
    const double seconds = secondsSince(start);
    bytes = std::ftell(out);
    std::fclose(out);
    if (!written) {
        std::fprintf(stderr, "png_encode_bench: the encoding failed\n");
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: png_encode_bench POSTER.png [--rounds=R] [--band-bytes=B] [THREADS...]\n");
        return 2;
    }
    int rounds = 5;
    std::vector<Timing> timings{{0}};
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--band-bytes=", 13) == 0)
            bandBytes = std::strtoul(argv[i] + 13, nullptr, 10);
        else
            timings.push_back({std::atoi(argv[i])});
    }
    if (timings.size() == 1)
        for (int t : {1, 2, 4, 8, 15})
            timings.push_back({t});
    Image image;
    PngTexts texts;
    std::string error;
    if (!readPng(argv[1], image, texts, error, std::uint64_t{1} << 30)) {
        std::fprintf(stderr, "png_encode_bench: %s\n", error.c_str());
        return 1;
    }
    for (int r = 0; r < rounds; ++r)
        for (Timing& t : timings)
            t.best = std::min(t.best, encode(image, t.threads, t.bytes));
    const Timing& oneThread = timings[1];
    std::printf("%d x %d, fastest of %d rounds\n", image.width, image.height, rounds);
    for (const Timing& t : timings) {
        const std::string name =
            t.threads == 0 ? "libpng" : "bands, " + std::to_string(t.threads) + " threads";
        std::printf("%-20s %7.3f s  %9ld bytes (%+.2f%% vs libpng)  x%.2f vs bands on 1\n",
                    name.c_str(), t.best, t.bytes,
                    100.0 *
                        (static_cast<double>(t.bytes) / static_cast<double>(timings[0].bytes) - 1),
                    oneThread.best / t.best);
    }
    return 0;
}
