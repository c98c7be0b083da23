// Every value the program takes from the C runtime's sin, log, log10, log2
// and pow on its way to a colour, printed one per line: built for Linux and
// for Windows, the two outputs must be identical (scripts/test-windows). The
// runtimes' functions themselves differ in the last bit for some arguments,
// so what is compared is what reaches a picture: palettes, iteration limits
// and colour indices.
#include "fractal/deep/DeepEscape.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Arguments drawn without the runtime's help (a shift register, ldexp), so
// that both builds see the very same ones.
struct Draw {
    uint64_t state = 88172645463325252ULL;
    double unit() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    int below(int n) { return static_cast<int>(unit() * n); }
    // 4 + a value spread over 2^0 .. 2^40: the squared radius of an escape.
    double escapeRadius2() { return 4.0 + std::ldexp(1.0 + unit(), below(40)); }
};

// A double's bits: the two runtimes' printf write %a differently.
unsigned long long bits(double value) {
    uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    return static_cast<unsigned long long>(b);
}

void palettes() {
    PaletteEntry palette[paletteSize];
    for (int p = 0; p < paletteCount; ++p) {
        generatePalette(p, palette);
        for (int i = 0; i < paletteSize; ++i)
            std::printf("palette %d entry %d: %d %d %d\n", p, i, palette[i].red, palette[i].green,
                        palette[i].blue);
    }
}

// The viewer's widths (4 halved k times) and decimal ones a user types.
void iterationLimits() {
    const int scales[] = {1, 50, 100, 160, 200};
    for (int scale : scales) {
        for (int k = 0; k <= 1100; ++k)
            std::printf("limit %d, 4/2^%d: %d\n", scale, k,
                        iterationLimit(std::ldexp(4.0, -k), scale));
        for (int k = 0; k <= 320; ++k)
            for (int m = 1; m <= 9; ++m) {
                char text[32];
                std::snprintf(text, sizeof text, "%de-%d", m, k);
                const double width = std::strtod(text, nullptr);
                std::printf("limit %d, %s (%016llx): %d\n", scale, text, bits(width),
                            iterationLimit(width, scale));
            }
    }
}

// Mode 3 above and below 2^1024, and mode 7's estimate against a threshold.
void colourIndices(long samples) {
    Draw draw;
    EvalParams smooth{};
    smooth.colourMode = static_cast<int>(ColourMode::smoothedCount);
    smooth.maxIterations = 4096;
    for (long i = 0; i < samples; ++i) {
        const int n = 1 + draw.below(4095);
        const double r2 = draw.escapeRadius2();
        const long long deepN = n + (static_cast<long long>(draw.below(1 << 20)) << 10);
        std::printf("mode 3, %d, %016llx: %d; %lld: %d\n", n, bits(r2), smoothedCountIndex(n, r2),
                    deepN, deepOutcomeIndex(smooth, DeepOutcome{deepN, r2, true, 0.0}));
    }
    double orbitX[16], orbitY[16];
    for (long i = 0; i < samples / 4; ++i) {
        const int n = 1 + draw.below(16);
        for (int j = 0; j < n; ++j) {
            orbitX[j] = 4.0 * draw.unit() - 2.0;
            orbitY[j] = 4.0 * draw.unit() - 2.0;
        }
        const double r2 = draw.escapeRadius2();
        const double threshold = std::ldexp(1.0 + draw.unit(), -draw.below(40));
        std::printf("mode 7, %d, %016llx, %016llx: %d\n", n, bits(r2), bits(threshold),
                    distanceEstimateIndex(n, r2, threshold, orbitX, orbitY));
    }
}

} // namespace

int main() {
    palettes();
    iterationLimits();
    colourIndices(1000000);
    return 0;
}
