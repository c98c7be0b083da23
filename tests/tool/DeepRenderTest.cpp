// Views below the switch rendered by the program: the engine's own indexes, the same file again from its View text, and what it refuses.
#include "fractal/deep/DeepEvaluator.h"
#include "fractal/deep/DeepReference.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A minibrot 1e14 deep, as deep-zoom benchmarks give it.
const std::string spotX = "-1.759817130804847813610825010561798238243999999999999999999800";
const std::string spotY = "-0.012593310799749865383746631843264858450340000000000000000000";
const std::string spotFile = "# a minibrot\n"
                             "real = " +
                             spotX +
                             "\n"
                             "imag = " +
                             spotY +
                             "\n"
                             "zoom = 1.00E14\n"
                             "iterations = 4036\n";

// The repelling fixed point (1 + sqrt(1 - 4c)) / 2 of the Julia set of
// c = -0.5 + 0.5i: it lies on the set's boundary at every depth, so a view
// about it shows the boundary however deep it goes.
const std::string fixedPointX = "1.40867701051198531003759724301791096323470182156356805603165";
const std::string fixedPointY = "-0.275125261350168755527840282695625718537793779833503482917085";

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<int> dumpedIndexes(const std::string& path) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    std::vector<int> indexes;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        indexes.push_back(bytes[i] | bytes[i + 1] << 8);
    return indexes;
}

class DeepRender : public testing::Test {
protected:
    DeepRender() { std::ofstream(spot, std::ios::binary) << spotFile; }

    OutputDir files;
    const std::string spot = files.path("spot.txt");
};

// The View text holds every digit given and the limit in use, so running
// it again gives the same file; and the image is not one flat colour, which
// would make that trivial.
TEST_F(DeepRender, EachViewsTextRemakesItByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> recorded; // words the View text must hold
    };
    const Case cases[] = {
        {"a location file",
         {"--location=" + spot, "--width=48", "--height=48"},
         {"--center-x=" + spotX, "--center-y=" + spotY, "--zoom=1.00E14", "--iterations=4036"}},
        {"a Julia set 1e-30 wide, on one thread",
         {"--center-x=" + fixedPointX, "--center-y=" + fixedPointY, "--view-width=1e-30",
          "--julia=-0.5,0.5", "--mode=3", "--palette=2", "--width=40", "--height=30",
          "--threads=1"},
         {"--view-width=1e-30", "--julia=-0.5,0.5", "--iterations=4800"}},
        {"deeper than the file, distance estimate, a limit beyond the plain one, three threads",
         {"--location=" + spot, "--zoom=3e15", "--mode=7", "--iterations=5000", "--width=36",
          "--height=28", "--threads=3"},
         {"--center-x=" + spotX, "--zoom=3e15", "--mode=7", "--iterations=5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputDir first, second;
        const ToolRun run = runTool(plus(c.args, {"--output=" + first.path("deep.png")}));
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_NE(run.standardError.find(", deep engine, reference orbit of "), std::string::npos)
            << run.standardError;
        const RenderedPng original = readRenderedPng(first.path("deep.png"));
        ASSERT_TRUE(original.ok);
        std::set<std::vector<uint8_t>> colours;
        for (size_t i = 0; i + 2 < original.rgb.size(); i += 3)
            colours.insert({original.rgb[i], original.rgb[i + 1], original.rgb[i + 2]});
        EXPECT_GT(colours.size(), 1u);

        const RenderedPngText* view = original.text("View");
        ASSERT_NE(view, nullptr);
        std::vector<std::string> again = splitWords(view->text);
        for (const std::string& word : c.recorded)
            EXPECT_NE(std::find(again.begin(), again.end(), word), again.end())
                << word << " not in " << view->text;
        ASSERT_FALSE(again.empty());
        again.erase(again.begin());
        const ToolRun rerun = runTool(plus(again, {"--output=" + second.path("deep.png")}));
        ASSERT_EQ(rerun.exitStatus, 0) << rerun.standardError;
        EXPECT_EQ(fileBytes(first.path("deep.png")), fileBytes(second.path("deep.png")));
    }
}

// Every pixel is the deep evaluator's index for its column and row, with
// the location's limit (mode 4 divides by it), however the rows are shared
// between the threads.
TEST_F(DeepRender, IndexesAreTheEnginesOwnOnAnyThreadCount) {
    const GridSize grid{40, 32};
    DeepRequest request;
    request.view.centerX = spotX;
    request.view.centerY = spotY;
    request.view.viewWidth.clear();
    request.view.zoom = "1.00E14";
    request.view.colourMode = 4;
    request.grid = grid;
    request.maxIterations = 4036;
    std::shared_ptr<const DeepReference> reference;
    ASSERT_EQ(DeepReference::build(request, reference), Preparation::ready);
    DeepEvaluator engine(1);
    engine.use(reference);
    EvalParams params{};
    params.colourMode = 4;
    params.maxIterations = 4036;
    std::vector<int> expected(static_cast<size_t>(grid.columns * grid.rows));
    for (int row = 0; row < grid.rows; ++row) {
        const TexelRun run{0, row, 1, grid.columns};
        engine.evaluate(params, &run, 1, expected.data() + row * grid.columns);
    }
    ASSERT_GT(std::set<int>(expected.begin(), expected.end()).size(), 1u);

    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        OutputDir dir;
        const ToolRun run =
            runTool({"--location=" + spot, "--mode=4", "--width=40", "--height=32",
                     "--threads=" + std::to_string(threads), "--output=" + dir.path("deep.png"),
                     "--indexes=" + dir.path("deep.idx")});
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(dumpedIndexes(dir.path("deep.idx")), expected);
    }
}

// A zoom Z spans 4 / Z of the plane over the image's height: on a wide
// image the same picture as the width that this makes, above the switch
// and below it.
TEST_F(DeepRender, ZoomSpansTheImageHeight) {
    struct Case {
        const char* name;
        std::vector<std::string> common, byZoom, byWidth;
    };
    const Case cases[] = {
        {"plain", {"--width=64", "--height=32"}, {"--zoom=2"}, {"--view-width=4"}},
        {"deep",
         {"--center-x=" + spotX, "--center-y=" + spotY, "--iterations=4036", "--width=48",
          "--height=32"},
         {"--zoom=1e14"},
         {"--view-width=6e-14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputDir dir;
        const ToolRun zoomed =
            runTool(plus(plus(c.common, c.byZoom), {"--output=" + dir.path("zoom.png"),
                                                    "--indexes=" + dir.path("zoom.idx")}));
        const ToolRun wide =
            runTool(plus(plus(c.common, c.byWidth), {"--output=" + dir.path("width.png"),
                                                     "--indexes=" + dir.path("width.idx")}));
        ASSERT_EQ(zoomed.exitStatus, 0) << zoomed.standardError;
        ASSERT_EQ(wide.exitStatus, 0) << wide.standardError;
        const std::vector<int> indexes = dumpedIndexes(dir.path("zoom.idx"));
        EXPECT_GT(std::set<int>(indexes.begin(), indexes.end()).size(), 1u);
        EXPECT_EQ(indexes, dumpedIndexes(dir.path("width.idx")));
    }
}

// The reference orbits need memory by the limit: one the machine is not
// allowed is refused before anything is computed, with what it would take.
TEST_F(DeepRender, ALimitBeyondTheMemoryAllowedIsRefusedWithWhatItNeeds) {
    const std::vector<std::string> cases[] = {
        {"--location=" + spot},
        {"--center-x=" + fixedPointX, "--center-y=" + fixedPointY, "--view-width=1e-30",
         "--julia=-0.5,0.5"},
    };
    for (const std::vector<std::string>& args : cases) {
        OutputDir dir;
        const ToolRun run = runTool(plus(args, {"--iterations=1000000000", "--width=16",
                                                "--height=16", "--output=" + dir.path("a.png")}));
        EXPECT_EQ(run.exitStatus, 1);
        const std::string& err = run.standardError;
        EXPECT_EQ(err.rfind("fractal-render: the iteration limit 1000000000 needs ", 0), 0u) << err;
        const std::string allowed =
            std::to_string(DeepReference::defaultMemoryLimit >> 20) + " MiB allowed\n";
        EXPECT_NE(err.find(" MiB for the reference orbits, more than the " + allowed),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

// The start view's centre lies inside the set, so its orbit runs to the
// limit: long enough (a tenth of a second or more) for the line to show it.
TEST_F(DeepRender, OnATerminalTheReferenceOrbitShowsBeforeTheRows) {
    OutputDir dir;
    ToolRunOptions options;
    options.stderrOnTerminal = true;
    const ToolRun run = runTool({"--view-width=1e-20", "--iterations=300000", "--width=8",
                                 "--height=8", "--output=" + dir.path("deep.png")},
                                options);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string& out = run.standardError;
    const size_t orbit = out.find("\rreference orbit ");
    const size_t rows = out.find("\rrendering ");
    const size_t wrote = out.find("fractal-render: wrote ");
    EXPECT_NE(orbit, std::string::npos) << out;
    EXPECT_LT(orbit, rows) << out;
    EXPECT_LT(rows, wrote) << out;
    EXPECT_NE(out.find(" of 300000 iterations"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

} // namespace
