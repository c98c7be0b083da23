// What --find-minibrot asks of the search and writes of its find, in-process.
#include "tool/MinibrotLocation.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

RenderRequest requestFor(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"fractal-render", "--find-minibrot"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    RenderRequest request;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(words.size()), argv.data(), request, error),
              ParseOutcome::render)
        << error;
    return request;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The plane the image would show: the height follows the image's aspect,
// whether the view is given by its width or by a zoom; the centre keeps its
// digits; and every period the view's own limit shows is tried.
TEST(MinibrotQuery, IsTheViewTheImageWouldShow) {
    const std::string x = "-1.7598171308048478136108250105617982382439999999999999999998";
    const struct {
        std::vector<std::string> args;
        double width, height;
    } cases[] = {
        {{"--center-x=" + x, "--center-y=0.1", "--view-width=0.01", "--width=200", "--height=100"},
         0.01,
         0.005},
        {{"--center-x=" + x, "--center-y=0.1", "--zoom=1e14", "--width=1280", "--height=720"},
         4e-14 * 16 / 9,
         4e-14},
        {{"--center-x=" + x, "--center-y=0.1", "--zoom=2", "--width=90", "--height=160"},
         2.0 * 9 / 16,
         2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.args[3] + " " + c.args[4]);
        const RenderRequest request = requestFor(c.args);
        const MinibrotQuery query = minibrotQuery(request);
        EXPECT_EQ(query.centre.re, x);
        EXPECT_EQ(query.centre.im, "0.1");
        EXPECT_NEAR(number(query.width) / c.width, 1.0, 1e-15) << query.width;
        EXPECT_NEAR(number(query.height) / c.height, 1.0, 1e-15) << query.height;
        EXPECT_GE(query.lastPeriod, iterationLimitFor(request.view, request.grid()));
    }
}

// The size and rotation read from s, also where |s| is far below the
// smallest double.
TEST(MinibrotComment, StatesThePeriodSizeAndRotation) {
    const struct {
        ComplexExp size;
        const char* firstLine;
    } cases[] = {
        {{FloatExp(-3e-20), FloatExp(-4e-20)},
         "minibrot of period 252, size 5e-20, rotated -126.9 degrees\n"},
        {{FloatExp(0.0), FloatExp(1.0, -1400)},
         "minibrot of period 252, size 3.614e-422, rotated 90.0 degrees\n"},
        {{FloatExp(-1.0, -3000), FloatExp(1.0, -3060)},
         "minibrot of period 252, size 8.129e-904, rotated 180.0 degrees\n"},
    };
    const RenderRequest request = requestFor({});
    for (const auto& c : cases) {
        FoundMinibrot found;
        found.period = 252;
        found.size = c.size;
        const std::string comment = minibrotComment(found, request);
        EXPECT_EQ(comment.substr(0, comment.find('\n') + 1), c.firstLine);
    }
}

// The request's mode and palette, and a limit no lower than the request's
// own, the minibrot's depth's or enough periods to show it whole; and no
// higher than the most of those.
TEST(MinibrotLocation, KeepsTheLookWithALimitThatShowsIt) {
    const struct {
        std::vector<std::string> args;
        long long period;
        std::string zoom;
    } cases[] = {
        {{"--iterations=50000", "--mode=3", "--palette=2"}, 10, "1e20"},
        {{"--iterations=100", "--mode=0", "--palette=0"}, 1000, "1e20"},
        {{"--mode=7"}, 10, "1e300"},
        {{}, 20000000, "1e30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom + " period " + std::to_string(c.period));
        const RenderRequest request = requestFor(c.args);
        FoundMinibrot found;
        found.nucleus = {"-1.75", "0"};
        found.period = c.period;
        found.zoom = c.zoom;
        const Location location = minibrotLocation(found, request);
        EXPECT_EQ(location.view.centerX, "-1.75");
        EXPECT_EQ(location.view.centerY, "0");
        EXPECT_EQ(location.view.zoom, c.zoom);
        EXPECT_TRUE(location.given.colourMode && location.given.paletteIndex);
        EXPECT_EQ(location.view.colourMode, request.view.colourMode);
        EXPECT_EQ(location.view.paletteIndex, request.view.paletteIndex);
        EXPECT_FALSE(location.given.juliaMode);

        PreciseView framed;
        framed.centerX = "-1.75";
        framed.centerY = "0";
        framed.zoom = c.zoom;
        const long long own = iterationLimitFor(request.view, request.grid());
        const long long depth = iterationLimitFor(framed, request.grid());
        const long long periods =
            std::min(c.period * minibrotIterationsPerPeriod, maxIterationLimit);
        EXPECT_GE(location.view.fixedIterations, own);
        EXPECT_GE(location.view.fixedIterations, depth);
        EXPECT_GE(location.view.fixedIterations, periods);
        EXPECT_LE(location.view.fixedIterations, std::max({own, depth, periods}));
    }
}

} // namespace
