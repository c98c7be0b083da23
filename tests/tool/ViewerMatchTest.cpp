// The renderer's images against the viewer's: its front surface texel for texel, and the window as shown.
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"
#include "tests/tool/FrontSurfaceMatch.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

// In a square window the 1024 x 1024 texture covers exactly the square of
// the plane that a 1024 x 1024 image of the same view covers.
void renderInSquareWindow(FractalViewer& v) {
    testwindow::resizeTo(1024, 1024);
    v.updateView();
    while (!v.scan.renderDone)
        v.renderStep();
}

void expectImageEqualsFrontSurface(const std::string& png, const FractalViewer& v) {
    expectFrontSurfaceIs(readRenderedPng(png), v);
}

TEST(RenderToolAgainstViewer, DefaultViewWithNoOptionsIsTheViewersStartImage) {
    testwindow::reset();
    FractalViewer& v = testwindow::viewer();
    renderInSquareWindow(v);
    OutputDir dir;
    const ToolRun run = runTool({"--output=" + dir.path("default.png")});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    expectImageEqualsFrontSurface(dir.path("default.png"), v);
}

struct ViewerSetup {
    const char* name;
    std::function<void(FractalViewer&)> apply;
};

// Other views: the tool is told the viewer's state exactly.
TEST(RenderToolAgainstViewer, OtherViewsMatchTheViewerToo) {
    const ViewerSetup setups[] = {
        {"Julia set of the start centre, distance estimate, RGB wave",
         [](FractalViewer& v) {
             testwindow::changePlainView([&](View& p) {
                 p.colourMode = 7;
                 p.paletteIndex = 2;
             });
             v.toggleJulia();
         }},
        {"zoomed and panned Mandelbrot, smoothed count, grey ramp",
         [](FractalViewer& v) {
             testwindow::changePlainView([&](View& p) {
                 p.colourMode = 3;
                 p.paletteIndex = 0;
                 p.centerX = -0.74364;
                 p.centerY = 0.13182;
                 p.viewWidth = 0.003;
             });
             v.pan(0.25, -0.25);
         }},
    };
    for (const ViewerSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        testwindow::reset();
        FractalViewer& v = testwindow::viewer();
        setup.apply(v);
        v.buildPalette();
        renderInSquareWindow(v);

        OutputDir dir;
        std::vector<std::string> args = {
            "--center-x=" + exactText(v.view.plain().centerX),
            "--center-y=" + exactText(v.view.plain().centerY),
            "--view-width=" + exactText(v.view.plain().viewWidth),
            "--mode=" + std::to_string(v.view.plain().colourMode),
            "--palette=" + std::to_string(v.view.plain().paletteIndex),
            "--output=" + dir.path("view.png"),
        };
        if (v.view.plain().juliaMode)
            args.push_back("--julia=" + exactText(v.view.plain().juliaX) + "," +
                           exactText(v.view.plain().juliaY));
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        expectImageEqualsFrontSurface(dir.path("view.png"), v);
    }
}

// The 1e14 public location, given by its zoom as on the command line.
PreciseView publicLocationAt1e14() {
    PreciseView p;
    p.centerX = "-1.759817130804847813610825010561798238243999999999999999999800";
    p.centerY = "-0.012593310799749865383746631843264858450340000000000000000000";
    p.zoom = "1e14";
    return p;
}

// The renderer's options from the viewer's View text, less the image's size.
std::vector<std::string> viewOptionsOf(const FractalViewer& v) {
    std::istringstream words(v.viewCommand());
    std::vector<std::string> options;
    std::string word;
    words >> word; // the program
    while (words >> word)
        if (word.rfind("--width=", 0) != 0 && word.rfind("--height=", 0) != 0)
            options.push_back(word);
    return options;
}

RenderedPng rendered(std::vector<std::string> options, int width, int height,
                     const OutputDir& dir) {
    const std::string file =
        dir.path(std::to_string(width) + "x" + std::to_string(height) + ".png");
    options.push_back("--width=" + std::to_string(width));
    options.push_back("--height=" + std::to_string(height));
    options.push_back("--output=" + file);
    const ToolRun run = runTool(options);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readRenderedPng(file);
}

bool sameRgb(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Pixel (x, y) of rows of 3-byte pixels, top row first.
const uint8_t* rgbAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
}

// The texture is stretched over the window: its row r shows the plane's
// row that an image of the same view with square texels of the texture's
// width, 1024 x `rows`, has as its row r * rows / 1024. Texel for texel
// wherever that is a whole row: every fourth texture row of a 4:3 window.
void expectTextureRowsOnTheImagesRows(const RenderedPng& image, const FractalViewer& v, int rows) {
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, rows);
    const RenderSurface& front = *v.transition.frontSurface;
    int compared = 0, wrong = 0;
    for (int row = 0; row < 1024; ++row) {
        if (row * rows % 1024 != 0)
            continue;
        for (int column = 0; column < 1024; ++column, ++compared) {
            const uint8_t* texel = front.pixels + row * front.rowBytes + column * 4;
            if (!sameRgb(texel, rgbAt(image.rgb, 1024, column, row * rows / 1024)) && wrong++ == 0)
                ADD_FAILURE() << "first difference at texel " << column << ", " << row;
        }
    }
    EXPECT_GE(compared, 256 * 1024);
    EXPECT_EQ(wrong, 0);
}

// Whether `shown` is within `tolerance` in each channel of a pixel of the
// image at (x, y) or beside it.
bool nearAPixelAround(const uint8_t* shown, const RenderedPng& image, int x, int y, int tolerance) {
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, image.height - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, image.width - 1); ++nx) {
            const uint8_t* p = rgbAt(image.rgb, image.width, nx, ny);
            if (std::abs(shown[0] - p[0]) <= tolerance && std::abs(shown[1] - p[1]) <= tolerance &&
                std::abs(shown[2] - p[2]) <= tolerance)
                return true;
        }
    return false;
}

// The largest difference, in any channel, between the mean colours of a
// row (or a column) of the window and the image's: where the picture lies.
double largestMeanDifference(const std::vector<uint8_t>& window, const RenderedPng& image,
                             bool rows) {
    const int lines = rows ? image.height : image.width, length = rows ? image.width : image.height;
    double largest = 0.0;
    for (int line = 0; line < lines; ++line) {
        double difference[3] = {0.0, 0.0, 0.0};
        for (int along = 0; along < length; ++along) {
            const int x = rows ? along : line, y = rows ? line : along;
            for (int c = 0; c < 3; ++c)
                difference[c] +=
                    rgbAt(window, image.width, x, y)[c] - rgbAt(image.rgb, image.width, x, y)[c];
        }
        for (const double d : difference)
            largest = std::max(largest, std::fabs(d) / length);
    }
    return largest;
}

// What the user sees, the texture stretched over the window and filtered,
// against the renderer's image at the window's size. The two sample the
// plane half a pixel apart, and the filter blends neighbouring texels, so a
// pixel is held to the colours about its place; the mean colour of every
// row and column places the picture as a whole. Drawn as if the window were
// square, over half the pixels are more than 8 levels off and some row and
// some column over 24 in the mean; drawn right, about a tenth and under 4.
void expectWindowIsTheImage(const RenderedPng& image, const std::vector<uint8_t>& window) {
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(window.size(), image.rgb.size());
    int near = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            near += nearAPixelAround(rgbAt(window, image.width, x, y), image, x, y, 8);
    EXPECT_GT(near, 0.85 * image.width * image.height);
    EXPECT_LT(largestMeanDifference(window, image, true), 8.0);
    EXPECT_LT(largestMeanDifference(window, image, false), 8.0);
}

// Below the switch, in a window of any shape, the picture is the one the
// renderer draws of the viewer's View text: neither squashed nor stretched.
TEST(RenderToolAgainstViewer, DeepViewInAWindowOfAnyShapeIsTheRenderersPicture) {
    struct Window {
        int width, height;
    };
    for (const Window w : {Window{800, 600}, Window{400, 800}}) {
        SCOPED_TRACE(std::to_string(w.width) + " x " + std::to_string(w.height));
        const int textureRows = 1024 * w.height / w.width;
        testwindow::reset();
        testwindow::resizeTo(w.width, w.height);
        FractalViewer& v = testwindow::viewer();
        v.openAt(publicLocationAt1e14());
        ASSERT_TRUE(v.view.deep());
        ASSERT_TRUE(testwindow::finishRender(v));
        OutputDir dir;
        const std::vector<std::string> options = viewOptionsOf(v);
        expectTextureRowsOnTheImagesRows(rendered(options, 1024, textureRows, dir), v, textureRows);
        int width = 0, height = 0;
        const std::vector<uint8_t> window = testwindow::drawAndRead(width, height);
        ASSERT_EQ(width, w.width);
        ASSERT_EQ(height, w.height);
        expectWindowIsTheImage(rendered(options, width, height, dir), window);
    }
}

} // namespace
