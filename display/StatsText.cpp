// Formatting of the statistics panel's lines.
#include "display/StatsText.h"

#include <cmath>
#include <cstdio>

StatsLines formatStats(float framesPerSecond, double renderSeconds, int blockSize) {
    StatsLines lines;
    // snprintf rather than sprintf: the widest float prints far more than 84
    // characters, and a line that long would overrun the buffer.
    std::snprintf(lines.text[0], sizeof lines.text[0], "%5.2f fps",
                  static_cast<double>(framesPerSecond));
    std::snprintf(lines.text[1], sizeof lines.text[1], "%.2f elapsed render", renderSeconds);
    std::snprintf(lines.text[2], sizeof lines.text[2], "%d resolution", blockSize);
    return lines;
}

namespace {

// Plain digits while they stay short (the start view is 1.33x), a power of
// ten beyond: three significant digits either way.
void formatZoom(char* out, std::size_t size, double log10Zoom) {
    if (log10Zoom >= -2.0 && log10Zoom < 6.0) {
        const double zoom = std::pow(10.0, log10Zoom);
        // %g turns 999.7 into 1e+03: whole numbers from 100 on.
        std::snprintf(out, size, zoom < 99.95 ? "zoom %.3gx" : "zoom %.0fx", zoom);
        return;
    }
    double exponent = std::floor(log10Zoom);
    double mantissa = std::pow(10.0, log10Zoom - exponent);
    // 9.996 shows as 10.00: carry it into the exponent.
    if (mantissa >= 9.995) {
        mantissa /= 10.0;
        exponent += 1.0;
    }
    std::snprintf(out, size, "zoom %.2fe%.0fx", mantissa, exponent);
}

void formatPass(char* out, std::size_t size, int blockSize) {
    if (blockSize == 0)
        std::snprintf(out, size, "render complete");
    else if (blockSize == 1)
        std::snprintf(out, size, "drawing single texels");
    else
        std::snprintf(out, size, "drawing %dx%d blocks", blockSize, blockSize);
}

} // namespace

ViewNotes formatViewNotes(const ViewFacts& facts) {
    ViewNotes notes;
    std::snprintf(notes.text[0], sizeof notes.text[0], "last render %.2f s", facts.renderSeconds);
    formatPass(notes.text[1], sizeof notes.text[1], facts.blockSize);
    formatZoom(notes.text[2], sizeof notes.text[2], facts.log10Zoom);
    std::snprintf(notes.text[3], sizeof notes.text[3], "iteration limit %lld", facts.iterations);
    notes.count = 4;
    if (facts.deepActivity)
        std::snprintf(notes.text[notes.count++], sizeof notes.text[0], "deep engine: %s",
                      facts.deepActivity);
    return notes;
}
