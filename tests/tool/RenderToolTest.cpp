// The renderer's images against the engine evaluated point by point, its texts, and its progress line.
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/ViewGeometry.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>
#include <png.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// One picture to render. argumentsFor turns it into the tool's options and referenceParams into
// the engine's parameters, so a new field that affects the image has to reach both. The table
// below fills it by position, which makes the order of the fields matter.
struct ViewCase {
    const char* name;
    double centerX, centerY, viewWidth;
    bool julia;
    double juliaX, juliaY;
    int mode, palette;
    int width, height;
    int iterations; // 0: left to the tool's default
    int threads;
};

// GoogleTest calls this to print the parameter, so a failure names the view instead of dumping its
// bytes.
void PrintTo(const ViewCase& v, std::ostream* os) { *os << v.name; }

// Shortest text that reads back as the same double, so 0.1 stays "0.1" and the tool can start from
// the very bits the reference uses. to_chars writes no terminating null, hence the string built
// from a range.
std::string exact(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The options naming the output files are left to the caller.
std::vector<std::string> argumentsFor(const ViewCase& v) {
    std::vector<std::string> args = {
        "--center-x=" + exact(v.centerX),         "--center-y=" + exact(v.centerY),
        "--view-width=" + exact(v.viewWidth),     "--mode=" + std::to_string(v.mode),
        "--palette=" + std::to_string(v.palette), "--width=" + std::to_string(v.width),
        "--height=" + std::to_string(v.height),   "--threads=" + std::to_string(v.threads),
    };
    if (v.julia)
        args.push_back("--julia=" + exact(v.juliaX) + "," + exact(v.juliaY));
    // At 0 the option is left out, so the tool picks its own limit and referenceParams has to
    // arrive at the same one.
    if (v.iterations > 0)
        args.push_back("--iterations=" + std::to_string(v.iterations));
    return args;
}

// Pixel (c, r) stands for origin + (c, r) x step, the step being the view's
// width and height over the image's, the height following the aspect.
EvalParams referenceParams(const ViewCase& v) {
    // Height times width comes first and is already a double, so nothing is divided as integers:
    // 300 rows, 200 columns and a view 2.5 wide give 3.75, and both steps come out as 0.0125.
    const double viewHeight = v.height * v.viewWidth / v.width;
    EvalParams p{};
    p.originX = v.centerX - v.viewWidth * 0.5;
    p.originY = v.centerY - viewHeight * 0.5;
    p.stepX = v.viewWidth / v.width;
    p.stepY = viewHeight / v.height;
    p.juliaMode = v.julia;
    p.juliaX = v.juliaX;
    p.juliaY = v.juliaY;
    p.maxIterations = v.iterations > 0 ? v.iterations : iterationLimit(v.viewWidth, 160);
    p.bailout = 4;
    p.colourMode = v.mode;
    // Reads the two steps, so it has to come after they are set.
    p.distanceThreshold = distanceThresholdFor(p.stepX, p.stepY);
    return p;
}

// Goes row by row, so column c of row r lands at r x width + c, the order in which the test walks
// the index dump and the PNG's pixels. Points are evaluated one after another on this thread, so a
// single orbitX, orbitY pair serves them all.
std::vector<int> referenceIndexes(const ViewCase& v) {
    const EvalParams p = referenceParams(v);
    std::vector<int> indexes;
    for (int r = 0; r < v.height; ++r)
        for (int c = 0; c < v.width; ++c)
            indexes.push_back(evaluatePoint(p, c, r, orbitX, orbitY));
    return indexes;
}

// A file that cannot be opened gives an empty vector, which the size check in the reference test
// turns into a failure.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const ViewCase referenceViews[] = {
    // Mode 7 keeps each point's orbit in scratch arrays; workers sharing one
    // pair would corrupt each other's estimates somewhere in this many points.
    {"JuliaDistanceWide", 0.0, 0.0, 3.2, true, -0.8, 0.156, 7, 2, 1001, 603, 0, 3},
    {"JuliaSmoothTall", 0.1, -0.2, 2.5, true, 0.285, 0.01, 3, 0, 200, 300, 0, 2},
    // Width 0.01 gets the viewer's deeper limit, 320, which mode 4 divides by.
    {"MandelbrotZoomedStrip", -0.7435, 0.1314, 0.01, false, 0, 0, 4, 1, 480, 160, 0, 1},
    {"MandelbrotOwnLimit", -1.25, 0.02, 0.3, false, 0, 0, 6, 2, 257, 129, 1000, 2},
    // Rows wider than the slices the rows are evaluated in: a slice of one
    // row each, fewer of them held.
    {"RowsWiderThanASlice", -0.7436, 0.1318, 0.003, false, 0, 0, 5, 1, 70001, 3, 0, 2},
};

class ReferenceView : public testing::TestWithParam<ViewCase> {};

// Renders the view with the tool, recomputes it here on one thread, then compares index and colour
// pixel by pixel. The checks that end the test early stand before the loop, which indexes the dump
// with no bounds check of its own.
TEST_P(ReferenceView, EveryPixelIsTheEnginesColourAndIndex) {
    const ViewCase& v = GetParam();
    OutputDir dir;
    std::vector<std::string> args = argumentsFor(v);
    args.push_back("--output=" + dir.path("view.png"));
    args.push_back("--indexes=" + dir.path("view.idx"));
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;

    const RenderedPng png = readRenderedPng(dir.path("view.png"));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, v.width);
    ASSERT_EQ(png.height, v.height);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    const std::vector<uint8_t> dump = fileBytes(dir.path("view.idx"));
    // Two bytes per pixel and nothing else: 1001 x 603 pixels make 1,207,206 bytes.
    ASSERT_EQ(dump.size(), static_cast<size_t>(v.width * v.height * 2));

    PaletteEntry palette[paletteSize] = {};
    generatePalette(v.palette, palette);
    const std::vector<int> expected = referenceIndexes(v);
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const PaletteEntry& colour = palette[static_cast<size_t>(expected[i])];
        // Low byte first: 0x40 followed by 0x01 is 0x40 | 0x100, or 320.
        const int dumped = dump[i * 2] | dump[i * 2 + 1] << 8;
        const bool same = dumped == expected[i] && png.rgb[i * 3] == colour.red &&
                          png.rgb[i * 3 + 1] == colour.green && png.rgb[i * 3 + 2] == colour.blue;
        // Each differing pixel is counted but only the first is described, as a wholly wrong
        // picture would print hundreds of thousands of messages. In a picture 1001 wide, i = 1003
        // is column 2, row 1.
        if (!same && wrong++ == 0)
            ADD_FAILURE() << "first difference at column " << i % static_cast<size_t>(v.width)
                          << ", row " << i / static_cast<size_t>(v.width) << ": index " << dumped
                          << ", expected " << expected[i];
    }
    EXPECT_EQ(wrong, 0);
}

// The view's name becomes part of the test's name, so names in the table must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(RenderTool, ReferenceView, testing::ValuesIn(referenceViews),
                         [](const testing::TestParamInfo<ViewCase>& test) {
                             return std::string(test.param.name);
                         });

// Splits at whitespace and knows nothing of quotes, so an option containing a space would come
// apart.
std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}

// Renders once, runs the View text found in that PNG as a second command line, and expects the
// same file again.
TEST(RenderTool, PngCarriesTheSnapshotTextsAndTheViewThatMakesItAgain) {
    // Seventeen significant digits: a text that rounds any of them gives
    // other doubles and so another image.
    const ViewCase v{"",
                     0.12345678901234567,
                     -0.29876543210987654,
                     0.71234567890123456,
                     true,
                     -0.40000000000000002,
                     0.60000000000000009,
                     3,
                     2,
                     120,
                     90,
                     0,
                     2};
    // Two directories let both pictures be called poster.png. The Title text carries the file's
    // name, so differing names would break the byte comparison at the end.
    OutputDir first, second;
    std::vector<std::string> args = argumentsFor(v);
    args.push_back("--output=" + first.path("poster.png"));
    ASSERT_EQ(runTool(args).exitStatus, 0);
    const RenderedPng original = readRenderedPng(first.path("poster.png"));
    ASSERT_TRUE(original.ok);

    ASSERT_EQ(original.texts.size(), 4u);
    const std::pair<const char*, const char*> snapshotTexts[] = {
        {"Title", "poster.png"}, {"Author", "Quorvane"}, {"Description", "Fractal Snapshot"}};
    // The order of the texts is checked along with their content; of these three only Description,
    // at i == 2, is expected to be compressed.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(original.texts[i].key, snapshotTexts[i].first);
        EXPECT_EQ(original.texts[i].text, snapshotTexts[i].second);
        EXPECT_EQ(original.texts[i].compressed, i == 2) << original.texts[i].key;
    }
    const RenderedPngText* view = original.text("View");
    ASSERT_NE(view, nullptr);

    std::vector<std::string> again = splitWords(view->text);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), "fractal-render");
    // runTool puts the program in front of the arguments itself, so the name must not be passed a
    // second time.
    again.erase(again.begin());
    again.push_back("--output=" + second.path("poster.png"));
    ASSERT_EQ(runTool(again).exitStatus, 0);
    const RenderedPng remade = readRenderedPng(second.path("poster.png"));
    ASSERT_TRUE(remade.ok);
    EXPECT_EQ(remade.width, v.width);
    EXPECT_EQ(remade.height, v.height);
    EXPECT_TRUE(remade.rgb == original.rgb);
    // Goes beyond the pixels: the texts and the compressed data have to repeat as well.
    EXPECT_EQ(fileBytes(first.path("poster.png")), fileBytes(second.path("poster.png")));
}

TEST(RenderTool, HelpDescribesTheOptionsAndRendersNothing) {
    OutputDir dir;
    ToolRunOptions options;
    // Running in the fresh directory makes a picture written under a relative name show up in
    // entries().
    options.workingDirectory = dir.root();
    const ToolRun run = runTool({"--help"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(run.standardOutput.rfind("Usage: fractal-render", 0), 0u);
    EXPECT_NE(run.standardOutput.find("--indexes"), std::string::npos);
    EXPECT_NE(run.standardOutput.find("standard output"), std::string::npos);
    EXPECT_TRUE(run.standardError.empty());
    EXPECT_TRUE(dir.entries().empty());
}

// Several bands, so a terminal sees the line move.
const std::vector<std::string> tallStrip = {"--width=128", "--height=8192", "--threads=2"};

// runTool captures standard error in a plain file here, so carriage returns would only clutter it.
TEST(RenderTool, OffATerminalOnlyTheElapsedTimeIsReported) {
    OutputDir dir;
    std::vector<std::string> args = tallStrip;
    args.push_back("--output=" + dir.path("strip.png"));
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.find('\r'), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.rfind(
                  "fractal-render: wrote " + dir.path("strip.png") + " (128 x 8192) in ", 0),
              0u)
        << run.standardError;
    // The first newline being the last character means there is exactly one line.
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

TEST(RenderTool, OnATerminalAProgressLineUpdatesInPlace) {
    OutputDir dir;
    std::vector<std::string> args = tallStrip;
    args.push_back("--output=" + dir.path("strip.png"));
    ToolRunOptions options;
    options.stderrOnTerminal = true;
    const ToolRun run = runTool(args, options);
    ASSERT_EQ(run.exitStatus, 0);
    const std::string& out = run.standardError;
    // The percentage is padded to three places, hence two spaces before 50 and one before 100.
    const size_t halfway = out.find("\rrendering  50%");
    const size_t done = out.find("\rrendering 100%");
    // A carriage return and the terminal's erase-to-end-of-line sequence, clearing the progress
    // text before the closing line is written.
    const size_t erased = out.find("\r\033[K");
    const size_t wrote = out.find("fractal-render: wrote ");
    EXPECT_NE(out.find("\rrendering "), std::string::npos) << out;
    EXPECT_NE(halfway, std::string::npos) << out;
    EXPECT_LT(halfway, done) << out;
    // A text that was not found has position npos, the largest value, so a missing 100% fails here
    // instead of passing as early.
    EXPECT_LT(done, erased) << out;
    EXPECT_LT(erased, wrote) << out;
    // One line in all, ended by the terminal's \r\n.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(out.compare(out.size() - 2, 2, "\r\n"), 0) << out;
}

} // namespace
