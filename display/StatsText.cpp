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

StatsLines formatDeepStats(double log10Width, long long iterations, const char* activity) {
    StatsLines lines;
    double exponent = std::floor(log10Width);
    double mantissa = std::pow(10.0, log10Width - exponent);
    // 9.96 shows as 10.0: carry it into the exponent.
    if (mantissa >= 9.95) {
        mantissa /= 10.0;
        exponent += 1.0;
    }
    std::snprintf(lines.text[0], sizeof lines.text[0], "zoom %.1fe%.0f", mantissa, exponent);
    std::snprintf(lines.text[1], sizeof lines.text[1], "%lld iterations", iterations);
    std::snprintf(lines.text[2], sizeof lines.text[2], "%s", activity);
    return lines;
}

