// Finding the way at depth as a person does: n twice to a minibrot, l to keep
// the place, h for the controls, and a window that costs nothing at rest.
#include "tests/e2e/ViewerTest.h"
#include "fractal/precise/Location.h"
#include "tests/support/MpfrOrbit.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// A public location 1e14 deep, near the period-3 minibrot's antenna.
const char* const publicReal = "-1.759817130804847813610825010561798238243999999999999999999800";
const char* const publicImag = "-0.012593310799749865383746631843264858450340000000000000000000";

// The process's CPU time, user and system, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis; utime and stime are
    // the 14th and 15th of the line.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core the process used over `seconds` of wall time.
double coreShare(pid_t pid, double seconds) {
    const double before = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (cpuSeconds(pid) - before) / wall;
}

// The share of black pixels, the set's inside, above the foot of the window
// where messages show.
double insideShare(const Image& image) {
    const int rows = image.height - 40;
    long black = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    return static_cast<double>(black) / (static_cast<double>(rows) * image.width);
}

class FindingTheWay : public ViewerTest {};

// From a public location, n goes halfway (the picture changes, the centre
// a new picture) and n again to the minibrot itself: its nucleus at
// the centre, inside the set, and the minibrot about a quarter of the
// window's height across. The whole set's inside covers 1.51 of the 4 x 5.33
// frame a minibrot gets, 7%; the copy is distorted, so between 3% and 15%.
// l then writes the place as a location that the parser reads.
TEST_F(FindingTheWay, NTwiceLandsOnTheNearestMinibrotAndLKeepsThePlace) {
    std::ofstream(workFile("place.txt"))
        << "real = " << publicReal << "\nimag = " << publicImag << "\nzoom = 1e14\n";
    ASSERT_NO_FATAL_FAILURE(launch({"--location=place.txt"}));
    const std::optional<Image> start = settledScreenshot(120);
    ASSERT_TRUE(start);
    viewer().key("n");
    std::optional<Image> halfway;
    ASSERT_TRUE(eventually(
        [&] {
            halfway = settledScreenshot(120);
            return halfway && differingPixels(*start, *halfway, 0, 0, start->width,
                                              start->height - 40) > start->width * 10;
        },
        120));
    viewer().key("n");
    std::optional<Image> minibrot;
    ASSERT_TRUE(eventually(
        [&] {
            minibrot = settledScreenshot(120);
            return minibrot && insideShare(*minibrot) > 0.01;
        },
        120));
    EXPECT_GT(insideShare(*minibrot), 0.03);
    EXPECT_LT(insideShare(*minibrot), 0.15);
    const uint8_t* centre = minibrot->at(minibrot->width / 2, minibrot->height / 2);
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 0) << "the nucleus shows inside the set";

    viewer().key("l");
    std::string text;
    ASSERT_TRUE(eventually(
        [&] {
            std::ifstream in(workFile("location_1.txt"));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return text.find("palette") != std::string::npos;
        },
        30));
    Location saved;
    std::string error;
    ASSERT_TRUE(parseLocation(text, saved, error)) << error;
    EXPECT_GT(std::stod(saved.view.zoom), 1e15);
    EXPECT_TRUE(
        staysBounded({saved.view.centerX, saved.view.centerY}, saved.view.fixedIterations, 256))
        << saved.view.centerX << " " << saved.view.centerY;

    // The renderer reads the file back to the view the viewer shows: the
    // same picture, pixel for pixel, as the viewer's own snapshot's View text
    // gives.
    viewer().key("p");
    std::string view;
    ASSERT_TRUE(eventually(
        [&] {
            view = pngText(workFile("snap_800_x_600_1.png"), "View");
            return !view.empty();
        },
        30));
    std::vector<std::string> byView;
    std::istringstream words(view);
    for (std::string word; words >> word;)
        byView.push_back(word);
    byView[0] = FRACTAL_RENDER_PATH;
    byView.push_back("--output=" + workFile("by-view.png"));
    ASSERT_EQ(runCommand(byView, ChildSetup{}, 120.0).exitCode, 0) << view;
    ASSERT_EQ(runCommand({FRACTAL_RENDER_PATH, "--location=" + workFile("location_1.txt"),
                          "--width=800", "--height=600", "--output=" + workFile("again.png")},
                         ChildSetup{}, 120.0)
                  .exitCode,
              0);
    const std::optional<Image> again = readPng(workFile("again.png"));
    const std::optional<Image> expected = readPng(workFile("by-view.png"));
    ASSERT_TRUE(again && expected);
    EXPECT_EQ(differingPixels(*again, *expected, 0, 0, 800, 600), 0) << view;
}

// h lays the controls over the picture at the right, F1 takes them away.
TEST_F(FindingTheWay, HelpOpensAndCloses) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::optional<Image> before = settledScreenshot();
    ASSERT_TRUE(before);
    viewer().key("h");
    std::optional<Image> help;
    ASSERT_TRUE(eventually(
        [&] {
            help = settledScreenshot();
            return help && differingPixels(*before, *help, 400, 0, 400, 200) > 2000;
        },
        30));
    // The left half, away from the overlay, is the picture as it was.
    EXPECT_EQ(differingPixels(*before, *help, 0, 0, 100, before->height), 0);
    viewer().key("F1");
    ASSERT_TRUE(eventually(
        [&] {
            const std::optional<Image> after = settledScreenshot();
            return after &&
                   differingPixels(*before, *after, 0, 0, before->width, before->height) == 0;
        },
        30));
}

// Once the picture is complete, the window rests: at most a tenth of a core,
// with the statistics panel shown as well (its clock ticks a few times a
// second). Before, it drew without pause: 170% under this X server.
TEST_F(FindingTheWay, ARestingWindowCostsAtMostATenthOfACore) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(settledScreenshot());
    EXPECT_LT(coreShare(viewer().pid(), 3.0), 0.10);
    viewer().key("s");
    ASSERT_TRUE(settledScreenshot());
    EXPECT_LT(coreShare(viewer().pid(), 3.0), 0.10);
}

} // namespace
} // namespace e2e
