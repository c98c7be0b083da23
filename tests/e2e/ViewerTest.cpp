// Set-up and tear-down of a scenario, and the comparisons with the engine.
#include "tests/e2e/ViewerTest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

namespace e2e {

namespace {

// Gives each test its own temporary directory, X server and viewer, and judges pictures against a
// reference render. SetUp() makes the directory and the display; launch() must follow before
// anything that looks at the window or presses keys, since it creates the viewer. The comparisons
// share one measure: filteredMatch() gives the share of the picture that agrees with
// renderReference(), and matchingShare is the least that passes. shows() repeats this on fresh
// screenshots, fileShows() does it once on a finished file, and snapshotShows() keeps asking the
// viewer for new files until one passes.
std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fractal-e2e-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards; "" makes SetUp() fail.
    return mkdtemp(pattern.data()) ? pattern : "";
}

// The toolkit's message when the X server turned the program away.
bool couldNotOpenDisplay(const std::string& logPath) {
    // A log that cannot be opened reads as empty text, so the answer is false and launch() does
    // not retry.
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return text.find("failed to open display") != std::string::npos;
}

// Takes a fraction, not a percentage: 0.987 becomes "98.70%".
std::string percent(double share) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << share * 100 << "%";
    return s.str();
}

} // namespace

void ViewerTest::SetUp() {
    rootDir_ = makeTempDir();
    ASSERT_FALSE(rootDir_.empty()) << "no temporary directory";
    workDir_ = rootDir_ + "/work";
    screenDir_ = rootDir_ + "/screens";
    std::filesystem::create_directory(workDir_);
    std::filesystem::create_directory(screenDir_);
    display_ = std::make_unique<PrivateDisplay>(screenDir_ + "/xvfb.log");
    ASSERT_TRUE(display_->ready()) << "Xvfb did not start; see " << screenDir_;
}

void ViewerTest::TearDown() {
    viewer_.reset(); // the viewer before its display
    display_.reset();
    // GoogleTest calls TearDown() even after SetUp() failed, so there may be no directory to
    // remove.
    if (rootDir_.empty())
        return;
    if (HasFailure())
        std::cout << "Kept for a look: " << rootDir_ << "\n";
    else
        std::filesystem::remove_all(rootDir_);
}

void ViewerTest::launch(const std::vector<std::string>& args) {
    // On this machine, shared with other test runs, a display picked with
    // -displayfd has now and then turned the viewer away right after it
    // accepted a client. A second server, on another number, gets one more try;
    // any other failure to start counts at once.
    for (int attempt = 1;; ++attempt) {
        viewer_ = std::make_unique<ViewerSession>(FRACTAL_VIEWER_PATH, args, display_->name(),
                                                  workDir_, screenDir_);
        if (viewer_->findWindow())
            return;
        // Only a first attempt with the display message in its log goes on to a second server; a
        // second failure ends the loop whatever the log says.
        if (attempt == 2 || !couldNotOpenDisplay(screenDir_ + "/viewer.log"))
            break;
        std::cout << "The viewer could not open display " << display_->name()
                  << "; starting another X server\n";
        viewer_.reset();
        // The new server starts before the assignment destroys the old one, so a first server that
        // still runs keeps its number taken. The separate log leaves the first server's messages
        // readable.
        display_ = std::make_unique<PrivateDisplay>(screenDir_ + "/xvfb-second.log");
        ASSERT_TRUE(display_->ready()) << "the second Xvfb did not start; see " << screenDir_;
    }
    // A zero timeout asks for the status without waiting for an exit; no value means the viewer
    // still runs.
    const auto status = viewer_->waitForExit(0.0);
    FAIL() << "no viewer window appeared; the viewer "
           << (status ? "ended with status " + std::to_string(*status) : "still runs")
           << ", the X server " << (display_->running() ? "still runs" : "has ended") << "; see "
           << screenDir_;
}

testing::AssertionResult ViewerTest::shows(const ExpectedView& view, double timeoutSeconds) {
    // Rendered once, ahead of the polling, so its cost is neither repeated nor counted against the
    // timeout.
    const ReferenceTexels texels = renderReference(view);
    double best = 0.0;
    int width = 0, height = 0;
    const bool matched = eventually(
        [&] {
            const auto shot = viewer_->screenshot();
            if (!shot)
                return false;
            width = shot->width;
            height = shot->height;
            const double share = filteredMatch(*shot, texels, view.windowWidth, view.windowHeight);
            // Kept for the failure message only: a best share just under the limit reads
            // differently from one near zero. A size of 0 x 0 there means that no capture
            // succeeded.
            best = std::max(best, share);
            return share >= matchingShare;
        },
        timeoutSeconds);
    if (matched)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the " << width << " x " << height << " window never showed the " << view.windowWidth
           << " x " << view.windowHeight << " view centred at (" << view.centerX << ", "
           << view.centerY << ") of width " << view.viewWidth << (view.juliaMode ? " (Julia)" : "")
           << " in mode " << view.colourMode << ", palette " << view.paletteIndex << ": best match "
           << percent(best) << ", needed " << percent(matchingShare);
}

std::optional<Image> ViewerTest::settledScreenshot(double timeoutSeconds) {
    std::optional<Image> previous, latest;
    const bool settled = eventually(
        [&] {
            // Needs at least two captures, as previous starts empty. Pictures A, B, B settle on
            // the third; a failed capture in between starts the comparison afresh.
            previous = latest;
            latest = viewer_->screenshot();
            return previous && latest && previous->width == latest->width &&
                   previous->height == latest->height && previous->bytes == latest->bytes;
        },
        timeoutSeconds);
    return settled ? latest : std::nullopt;
}

testing::AssertionResult ViewerTest::fileShows(const std::string& path, const ExpectedView& view,
                                               double timeoutSeconds) {
    std::optional<Image> image;
    // Retries while the file is missing or cannot be decoded yet, and leaves the decoded picture
    // in image for the single comparison below.
    if (!eventually([&] { return (image = readPng(path)).has_value(); }, timeoutSeconds))
        return testing::AssertionFailure() << path << " was never a readable PNG";
    const double share =
        filteredMatch(*image, renderReference(view), view.windowWidth, view.windowHeight);
    if (share >= matchingShare)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << " (" << image->width << " x " << image->height
                                       << ") matches the expected view only to " << percent(share);
}

testing::AssertionResult ViewerTest::snapshotShows(const ExpectedView& view,
                                                   double timeoutSeconds) {
    // The file name carries the viewport width, raised to a multiple of 4.
    const int width = (view.windowWidth + 3) / 4 * 4;
    // The time is checked only between presses, and fileShows() has its own timeout, so the last
    // round can end after timeoutSeconds.
    const auto start = std::chrono::steady_clock::now();
    testing::AssertionResult last = testing::AssertionFailure() << "no snapshot taken";
    while (std::chrono::steady_clock::now() - start <
           std::chrono::duration<double>(timeoutSeconds)) {
        viewer_->key("p");
        char name[64];
        // The counter rises with each press and must keep step with the number in the viewer's
        // file names, so a test should not press "p" by itself as well. A first press at 801 x 600
        // expects "snap_804_x_600_1.png".
        std::snprintf(name, sizeof name, "snap_%03d_x_%03d_%d.png", width, view.windowHeight,
                      ++snapshots_);
        // A mismatch may just mean that the render was unfinished when "p" was pressed, so the
        // loop takes another snapshot.
        last = fileShows(workFile(name), view);
        if (last)
            return last;
    }
    return last;
}

} // namespace e2e
