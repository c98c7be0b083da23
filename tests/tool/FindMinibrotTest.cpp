// --find-minibrot run as a user runs it: its location checked by an iteration of the test's own.
#include "fractal/precise/Location.h"
#include "tests/support/HeldFiles.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int failureStatus = 1;
constexpr int usageStatus = 2;

// A minibrot 1e14 deep, as deep-zoom benchmarks give it.
const std::string spotX = "-1.759817130804847813610825010561798238243999999999999999999800";
const std::string spotY = "-0.012593310799749865383746631843264858450340000000000000000000";
const std::string spotZoom = "1.00E14";
const std::string spotFile =
    "real = " + spotX + "\nimag = " + spotY + "\nzoom = " + spotZoom + "\niterations = 4036\n";

// Inside the main cardioid, where no orbit escapes and no disc of it holds
// 0: with the largest limit, the search tries periods for hours.
const std::vector<std::string> endlessSearch = {"--center-x=0.1", "--center-y=0",
                                                "--view-width=1e-3", "--iterations=1000000000",
                                                "--find-minibrot"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

void expectOneLine(const ToolRun& run, int status, const std::string& message) {
    EXPECT_EQ(run.exitStatus, status) << run.standardError;
    const std::string& err = run.standardError;
    EXPECT_EQ(err.rfind("fractal-render: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
}

// An MPFR number of the test's own, apart from the code under test.
class Real {
public:
    explicit Real(long bits) { mpfr_init2(value, bits); }
    Real(long bits, const std::string& text) : Real(bits) {
        mpfr_set_str(value, text.c_str(), 10, MPFR_RNDN);
    }
    ~Real() { mpfr_clear(value); }
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    mpfr_ptr operator*() { return value; }

private:
    mpfr_t value;
};

double log10Of(Real& x) {
    Real l(64);
    mpfr_abs(*x, *x, MPFR_RNDN);
    mpfr_log10(*l, *x, MPFR_RNDN);
    return mpfr_get_d(*l, MPFR_RNDN);
}

// log10 |z_n(c)| for n = 1 .. steps, z_0 = 0 and z_n+1 = z_n^2 + c.
std::vector<double> log10Moduli(const std::string& re, const std::string& im, long long steps,
                                long bits) {
    Real cr(bits, re), ci(bits, im), zr(bits), zi(bits), zr2(bits), zi2(bits), m(bits);
    mpfr_set_zero(*zr, 1);
    mpfr_set_zero(*zi, 1);
    std::vector<double> moduli;
    for (long long n = 1; n <= steps; ++n) {
        mpfr_sqr(*zr2, *zr, MPFR_RNDN);
        mpfr_sqr(*zi2, *zi, MPFR_RNDN);
        mpfr_mul(*zi, *zi, *zr, MPFR_RNDN);
        mpfr_mul_2ui(*zi, *zi, 1, MPFR_RNDN);
        mpfr_add(*zi, *zi, *ci, MPFR_RNDN);
        mpfr_sub(*zr, *zr2, *zi2, MPFR_RNDN);
        mpfr_add(*zr, *zr, *cr, MPFR_RNDN);
        mpfr_hypot(*m, *zr, *zi, MPFR_RNDN);
        moduli.push_back(log10Of(m));
    }
    return moduli;
}

// |a - b| <= extent / 2.
bool withinHalf(const std::string& a, const std::string& b, Real& extent) {
    Real x(512, a), y(512, b), half(512);
    mpfr_sub(*x, *x, *y, MPFR_RNDN);
    mpfr_abs(*x, *x, MPFR_RNDN);
    mpfr_div_2ui(*half, *extent, 1, MPFR_RNDN);
    return mpfr_lessequal_p(*x, *half) != 0;
}

// The period the file's comment states: "minibrot of period P, ...".
long long statedPeriod(const std::string& text) {
    const std::string key = "# minibrot of period ";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + key.size());
}

std::vector<uint16_t> dumpedIndexes(const std::string& path) {
    const std::string bytes = readFile(path);
    std::vector<uint16_t> indexes;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        indexes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                                static_cast<uint8_t>(bytes[i + 1]) << 8));
    return indexes;
}

class FindMinibrot : public testing::Test {
protected:
    FindMinibrot() { writeFile(spot, spotFile); }

    ToolRun find(const std::vector<std::string>& more) {
        return runTool(plus({"--location=" + spot, "--find-minibrot"}, more));
    }

    OutputDir inputs, dir;
    const std::string spot = inputs.path("spot.txt");
};

// The nucleus lies in the view the image would show (16:9, so the height
// is not the width), z_p is zero at it to many digits where no shorter
// period comes near, the frame is deeper than the view, and the file keeps
// the request's mode and palette.
TEST_F(FindMinibrot, WritesANucleusWithinTheViewThatRendersWhole) {
    const std::string mini = dir.path("mini.txt");
    const ToolRun run =
        find({"--location-out=" + mini, "--width=160", "--height=90", "--mode=3", "--palette=2"});
    expectOneLine(run, 0, "wrote " + mini);
    EXPECT_TRUE(run.standardOutput.empty());
    const std::string text = readFile(mini);
    Location found;
    std::string error;
    ASSERT_TRUE(parseLocation(text, found, error)) << error << "\n" << text;
    EXPECT_TRUE(found.given.colourMode && found.given.paletteIndex);
    EXPECT_EQ(found.view.colourMode, 3);
    EXPECT_EQ(found.view.paletteIndex, 2);
    EXPECT_FALSE(found.given.juliaMode);

    Real height(64), width(64), zoom(64, spotZoom), deeper(64, found.view.zoom);
    mpfr_ui_div(*height, 4, *zoom, MPFR_RNDN);
    mpfr_mul_ui(*width, *height, 160, MPFR_RNDN);
    mpfr_div_ui(*width, *width, 90, MPFR_RNDN);
    EXPECT_TRUE(withinHalf(found.view.centerX, spotX, width)) << found.view.centerX;
    EXPECT_TRUE(withinHalf(found.view.centerY, spotY, height)) << found.view.centerY;
    EXPECT_GT(mpfr_cmp(*deeper, *zoom), 0) << found.view.zoom;

    const long long period = statedPeriod(text);
    ASSERT_GT(period, 1) << text;
    ASSERT_LT(period, 100000) << text;
    EXPECT_GE(found.view.fixedIterations, period);
    const std::vector<double> moduli =
        log10Moduli(found.view.centerX, found.view.centerY, period, 512);
    const double atPeriod = moduli.back();
    EXPECT_LT(atPeriod, -log10Of(deeper)) << "not below the minibrot's size, 1 / zoom";
    for (long long q = 1; q < period; ++q)
        ASSERT_GT(moduli[static_cast<std::size_t>(q - 1)], atPeriod + 10.0) << "period " << q;

    // Framed whole: the nucleus black at the centre, the corners outside.
    const ToolRun render =
        runTool({"--location=" + mini, "--width=49", "--height=49",
                 "--output=" + dir.path("mini.png"), "--indexes=" + dir.path("mini.idx")});
    ASSERT_EQ(render.exitStatus, 0) << render.standardError;
    const std::vector<uint16_t> indexes = dumpedIndexes(dir.path("mini.idx"));
    ASSERT_EQ(indexes.size(), 49u * 49u);
    constexpr uint16_t black = 1024;
    EXPECT_EQ(indexes[24 * 49 + 24], black);
    for (std::size_t corner : {0u, 48u, 48u * 49u, 49u * 49u - 1u})
        EXPECT_NE(indexes[corner], black) << corner;
}

TEST_F(FindMinibrot, StandardOutputGetsTheSameTextAsAFile) {
    const ToolRun toFile = find({"--location-out=" + dir.path("mini.txt")});
    ASSERT_EQ(toFile.exitStatus, 0) << toFile.standardError;
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{}, std::vector<std::string>{"--location-out=-"}}) {
        const ToolRun toStdout = find(more);
        ASSERT_EQ(toStdout.exitStatus, 0) << toStdout.standardError;
        EXPECT_FALSE(toStdout.standardOutput.empty());
        EXPECT_EQ(toStdout.standardOutput, readFile(dir.path("mini.txt")));
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"mini.txt"});
}

// One line, the status, and no file where the location would have gone.
TEST_F(FindMinibrot, FailuresLeaveNoFile) {
    const std::string mini = "--location-out=" + dir.path("mini.txt");
    const std::string juliaSpot = inputs.path("julia.txt");
    writeFile(juliaSpot, spotFile + "julia = -0.8,0.156\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"far outside the set",
         {"--center-x=3", "--center-y=3", "--view-width=0.1", "--find-minibrot", mini},
         failureStatus,
         "no minibrot within the view"},
        {"into a missing folder",
         {"--location=" + spot, "--find-minibrot", "--location-out=" + dir.path("no/mini.txt")},
         failureStatus,
         "cannot write " + dir.path("no/mini.txt") + ": the folder " + dir.path("no") +
             " does not exist"},
        {"a Julia set from the location file",
         {"--location=" + juliaSpot, "--find-minibrot", mini},
         usageStatus,
         "--find-minibrot: minibrots belong to the Mandelbrot set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = runTool(c.args);
        expectOneLine(run, c.status, c.message);
        EXPECT_TRUE(run.standardOutput.empty());
        EXPECT_TRUE(dir.entries().empty());
    }
}

// A user stops a long search with Ctrl-C, a job runner sends SIGTERM, or
// the terminal goes away: the staged location goes with it.
TEST_F(FindMinibrot, AnInterruptedSearchLeavesNoFile) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const int pid = startTool(plus(endlessSearch, {"--location-out=" + dir.path("mini.txt")}));
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(waitUntilHeld(pid, dir.root(), 1, 10.0)) << "the location was never opened";
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // into the search
        kill(pid, signalNumber);
        int endedBy = 0;
        EXPECT_TRUE(endedBySignal(pid, endedBy));
        EXPECT_EQ(endedBy, signalNumber);
        EXPECT_TRUE(dir.entries().empty());
    }
}

} // namespace
