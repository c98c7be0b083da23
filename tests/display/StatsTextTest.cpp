// The statistics panel's three lines as text.
#include "display/StatsText.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>

namespace {

struct StatsCase {
    const char* what;
    float framesPerSecond;
    double renderSeconds;
    int blockSize;
    const char* lines[3];
};

const StatsCase statsCases[] = {
    {"before any measurement", 50.0f, 0.0, 8, {"50.00 fps", "0.00 elapsed render", "8 resolution"}},
    {"render complete", 61.25f, 2.345678, 0, {"61.25 fps", "2.35 elapsed render", "0 resolution"}},
    {"second pass", 12.5f, 0.004, 4, {"12.50 fps", "0.00 elapsed render", "4 resolution"}},
    {"last pass", 10.0f, 17.0, 1, {"10.00 fps", "17.00 elapsed render", "1 resolution"}},
    {"below 10 is padded", 9.0f, 0.5, 2, {" 9.00 fps", "0.50 elapsed render", "2 resolution"}},
    {"frames over a second apart", 0.0f, 0.0, 8, {" 0.00 fps", "0.00 elapsed render", "8 resolution"}},
    // 9.995f is really 9.99499988..., and prints as such once widened.
    {"float widened", 9.995f, 1.0, 8, {" 9.99 fps", "1.00 elapsed render", "8 resolution"}},
    {"100 or more is wider", 123.456f, 125.5, 0, {"123.46 fps", "125.50 elapsed render", "0 resolution"}},
    {"thousands", 2500.0f, 0.0, 0, {"2500.00 fps", "0.00 elapsed render", "0 resolution"}},
};

TEST(StatsText, LinesForEachCase) {
    for (const StatsCase& c : statsCases) {
        SCOPED_TRACE(c.what);
        const StatsLines lines = formatStats(c.framesPerSecond, c.renderSeconds, c.blockSize);
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(lines.text[i], c.lines[i]) << "line " << i + 1;
    }
}

TEST(StatsText, AnAbsurdRenderTimeStaysInsideTheLine) {
    // 1e300 prints with 301 digits, far more than a line holds.
    const StatsLines lines = formatStats(50.0f, 1e300, 8);
    EXPECT_EQ(std::strlen(lines.text[1]), sizeof lines.text[1] - 1);
    EXPECT_EQ(std::string(lines.text[1]).substr(0, 5), "10000");
    EXPECT_STREQ(lines.text[2], "8 resolution");
}

// The depth as a power of ten past any double, its mantissa carried when it
// rounds up to 10.
TEST(StatsText, DeepLinesTellDepthLimitAndActivity) {
    const StatsLines deep = formatDeepStats(std::log10(3.2) - 157.0, 48000, "texels");
    EXPECT_STREQ(deep.text[0], "zoom 3.2e-157");
    EXPECT_STREQ(deep.text[1], "48000 iterations");
    EXPECT_STREQ(deep.text[2], "texels");
    EXPECT_STREQ(formatDeepStats(-0.0001, 1, "").text[0], "zoom 1.0e0");
    EXPECT_STREQ(formatDeepStats(-100000.0, 1, "").text[0], "zoom 1.0e-100000");
}

} // namespace
