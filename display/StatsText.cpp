// Formatting of the statistics panel's lines.
#include "display/StatsText.h"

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
