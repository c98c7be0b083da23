// How hard a picture is on the eye: the share of neighbouring pixel pairs whose colours jump, and the largest share of any one colour.
#include "snapshot/PngReader.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// A jump: the three channels' differences summed, past 96 of 765.
constexpr int jumpThreshold = 96;

// The bytes widen to int before subtracting, so a negative difference survives until abs. For (10,
// 20, 30) and (50, 60, 50) the sum is 40 + 40 + 20 = 100, a jump.
int difference(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// An unreadable file ends the whole program with status 1, so files named after it are not
// measured.
void measure(const std::string& path) {
    Image image;
    PngTexts texts;
    std::string error;
    if (!readPng(path, image, texts, error, std::uint64_t{1} << 32)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    const int w = image.width, h = image.height;
    const auto at = [&](int x, int y) { return image.at(x, y); };
    long long pairs = 0, jumps = 0;
    std::map<unsigned, long long> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(x, y);
            // Eight bits a channel give each colour its own key: (1, 2, 3) becomes 0x010203.
            ++colours[static_cast<unsigned>(p[0] << 16 | p[1] << 8 | p[2])];
            // Looking only right and down counts each pair once: a 3 x 2 picture has 4 + 3 = 7.
            if (x + 1 < w) {
                ++pairs;
                jumps += difference(p, at(x + 1, y)) > jumpThreshold;
            }
            if (y + 1 < h) {
                ++pairs;
                jumps += difference(p, at(x, y + 1)) > jumpThreshold;
            }
        }
    long long most = 0;
    for (const auto& entry : colours)
        most = entry.second > most ? entry.second : most;
    // A single pixel has no pairs, hence the guard against dividing by zero. Widening w first
    // keeps the pixel count from overflowing int.
    std::printf("%s: %.1f%% of neighbouring pairs jump, the commonest colour covers %.1f%%\n",
                path.c_str(),
                pairs ? 100.0 * static_cast<double>(jumps) / static_cast<double>(pairs) : 0.0,
                100.0 * static_cast<double>(most) / (static_cast<double>(w) * h));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_noise FILE.png...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        measure(argv[i]);
    return 0;
}
