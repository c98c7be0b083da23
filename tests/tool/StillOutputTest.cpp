// fractal-render's stills beyond one 8-bit sample a pixel: samples averaged in linear light, 16-bit PNG, and views read back from its pictures.
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The sRGB curve undone, for c from 0 to 1: a straight line near black, a power above it. The
// encoded middle 0.5 comes out near 0.214, which is why averaging the bytes themselves would give
// another picture.
double decoded(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The inverse of decoded(): the two branches meet at 0.0031308, which is 0.04045 / 12.92. Black
// and white averaged to 0.5 in linear light encode to about 0.735, byte 188, where a plain mean of
// the bytes would give about 128.
double encoded(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Takes its arguments by value, so a caller can use the same list for its next run. A failed run
// is recorded with EXPECT, since ASSERT needs a function returning void, and the file is still
// read afterwards; callers look at ok where they need the picture.
RenderedPng render(std::vector<std::string> args, const std::string& output) {
    args.push_back("--output=" + output);
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readRenderedPng(output);
}

// The picture n times the size, each n x n block of its pixels averaged in
// linear light and encoded to the nearest byte.
std::vector<int> averagedBlocks(const RenderedPng& large, int n) {
    // Whole-number division: columns and rows left over at the right and bottom would be dropped,
    // so callers render exact multiples of n.
    const int width = large.width / n, height = large.height / n;
    std::vector<int> bytes(static_cast<size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        // Row y * n + j, column x * n + i, three bytes a pixel. With n = 2, a
                        // width of 120, x = y = 1, i = 0 and j = 1 this is row 3, column 2: (3 *
                        // 120 + 2) * 3 + c = 1086 + c.
                        const size_t at =
                            (static_cast<size_t>(y * n + j) * static_cast<size_t>(large.width) +
                             static_cast<size_t>(x * n + i)) *
                                3 +
                            static_cast<size_t>(c);
                        sum += decoded(large.rgb[at] / 255.0);
                    }
                // The division by n * n has to come before encoding: the curve is not linear, so
                // the mean of encoded samples would differ from the encoded mean.
                bytes[static_cast<size_t>((y * width + x) * 3 + c)] =
                    static_cast<int>(std::lround(encoded(sum / (n * n)) * 255.0));
            }
    return bytes;
}

int largestDifference(const RenderedPng& image, const std::vector<int>& expected) {
    int largest = 0;
    // The length comes from the expected bytes, so the image must hold at least as many.
    for (size_t i = 0; i < expected.size(); ++i)
        largest = std::max(largest, std::abs(image.rgb[i] - expected[i]));
    return largest;
}

// Average light over all channels alike, as one number for how bright a picture is. The list must
// not be empty, or this is 0 / 0.
double meanLinear(const std::vector<int>& bytes) {
    double sum = 0.0;
    for (int b : bytes)
        sum += decoded(b / 255.0);
    return sum / static_cast<double>(bytes.size());
}

// Widens bytes so that meanLinear() takes a picture as read and the output of averagedBlocks()
// alike. The braces still choose the iterator-range constructor, as iterators do not convert to
// int.
std::vector<int> asInts(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The options set the view and colouring but no size or sampling, which each test appends to its
// own copy. An empty list is a valid entry: the tool's defaults.
struct SampledView {
    const char* name;
    std::vector<std::string> options;
};

// Palette modes and the stage's colourings, above the switch and below it,
// the Mandelbrot set and a Julia set. The density is given: an automatic
// one comes from the picture's own pixels, which the larger picture has
// more of.
const SampledView sampledViews[] = {
    {"the default mode 5", {}},
    {"mode 7, the palette's distance estimate",
     {"--mode=7", "--center-x=-0.75", "--view-width=0.6"}},
    {"smooth, deep",
     {"--colouring=smooth", "--density=0.4", "--zoom=1e20",
      "--center-x=-0.743643887037158704752191506114774",
      "--center-y=0.131825904205311970493132056385139"}},
    {"phase on a Julia set", {"--colouring=phase", "--julia=-0.8,0.156", "--view-width=3"}},
    {"mode 2 on the deep engine",
     {"--mode=2", "--zoom=1e13", "--center-x=-1.768610493014677", "--center-y=-0.001266613503939"}},
};

TEST(Supersampling, EqualsTheLargerPictureAveragedInLinearLight) {
    OutputDir dir;
    for (const SampledView& view : sampledViews) {
        for (int n : {2, 3}) {
            SCOPED_TRACE(std::string(view.name) + ", " + std::to_string(n) + " x " +
                         std::to_string(n));
            // Both runs start from the same view, so size and sampling are all that differs: for n
            // = 3, 60 x 40 with 3 x 3 samples against 180 x 120 with one.
            std::vector<std::string> small = view.options, large = view.options;
            small.insert(small.end(),
                         {"--width=60", "--height=40", "--supersample=" + std::to_string(n)});
            large.insert(large.end(), {"--width=" + std::to_string(60 * n),
                                       "--height=" + std::to_string(40 * n)});
            const RenderedPng sampled = render(small, dir.path("sampled.png"));
            const RenderedPng reference = render(large, dir.path("large.png"));
            ASSERT_TRUE(sampled.ok && reference.ok);
            ASSERT_EQ(sampled.width, 60);
            // One level of slack: the reference averages samples already rounded to bytes, which
            // can tip a result over to the neighbouring byte.
            EXPECT_LE(largestDifference(sampled, averagedBlocks(reference, n)), 1);
            const RenderedPngText* text = sampled.text("View");
            ASSERT_NE(text, nullptr);
            EXPECT_NE(text->text.find(" --supersample=" + std::to_string(n)), std::string::npos);
        }
    }
}

// No tolerance here, unlike the comparison with a larger picture. The View text must match too, so
// giving the factor 1 explicitly must leave no trace in it.
TEST(Supersampling, OneSampleIsThePlainPictureToTheByte) {
    OutputDir dir;
    for (const SampledView& view : sampledViews) {
        SCOPED_TRACE(view.name);
        std::vector<std::string> args = view.options;
        args.insert(args.end(), {"--width=50", "--height=30"});
        const RenderedPng plain = render(args, dir.path("plain.png"));
        args.push_back("--supersample=1");
        const RenderedPng one = render(args, dir.path("one.png"));
        EXPECT_EQ(plain.rgb, one.rgb);
        ASSERT_NE(one.text("View"), nullptr);
        EXPECT_EQ(one.text("View")->text, plain.text("View")->text);
    }
}

// The distance estimate is measured in the picture's pixels, not its
// samples: an outline drawn 3 x 3 times as finely would be a third as wide
// and the picture far lighter.
TEST(Supersampling, LinesKeepTheirWidth) {
    OutputDir dir;
    for (const char* colouring : {"--colouring=outline", "--colouring=distance"}) {
        SCOPED_TRACE(colouring);
        const std::vector<std::string> view = {colouring, "--center-x=-0.75", "--view-width=0.5",
                                               "--density=0.3"};
        // The large picture, averaged back down to 90 x 60, stands for the wrong result: lines a
        // third as wide.
        std::vector<std::string> plain = view, sampled = view, large = view;
        plain.insert(plain.end(), {"--width=90", "--height=60"});
        sampled.insert(sampled.end(), {"--width=90", "--height=60", "--supersample=3"});
        large.insert(large.end(), {"--width=270", "--height=180"});
        const double once = meanLinear(asInts(render(plain, dir.path("plain.png")).rgb));
        const double averaged = meanLinear(asInts(render(sampled, dir.path("s.png")).rgb));
        const double thinner = meanLinear(averagedBlocks(render(large, dir.path("large.png")), 3));
        // A relative test, with no fixed brightness to keep up to date: sampling must move the
        // mean less than thinner lines do. The comparison is strict, so a view where both
        // differences are equal, even both zero, fails.
        EXPECT_LT(std::fabs(averaged - once), std::fabs(thinner - once))
            << "one sample " << once << ", 3 x 3 " << averaged << ", finer lines " << thinner;
    }
}

// A video's keyframes are stills of their own views, sampled as the still
// would be, on top of their scale.
TEST(Supersampling, KeyframesTakeTheirSamplesOnTopOfTheirScale) {
    OutputDir dir;
    const ToolRun run = runTool({"--center-x=-0.7436", "--center-y=0.1318", "--view-width=0.001",
                                 "--width=40", "--height=30", "--supersample=2",
                                 "--keyframes=" + dir.path("kf"), "--keyframe-range=0-1"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    for (const char* name : {"keyframe_0000.png", "keyframe_0001.png"}) {
        SCOPED_TRACE(name);
        const std::string keyframe = dir.path("kf") + "/" + name;
        const RenderedPng key = readRenderedPng(keyframe);
        ASSERT_TRUE(key.ok);
        EXPECT_EQ(key.width, 80); // the default scale, 2
        ASSERT_NE(key.text("View"), nullptr);
        EXPECT_NE(key.text("View")->text.find("--supersample=2"), std::string::npos);
        // View from the keyframe's own text, size and samples given: 40 x 30 at scale 2 is 80 x
        // 60, with 2 x 2 samples in each of those pixels. Equal bytes show that the scale did not
        // use up the samples.
        const RenderedPng still =
            render({"--location=" + keyframe, "--width=80", "--height=60", "--supersample=2"},
                   dir.path("still.png"));
        EXPECT_EQ(key.rgb, still.rgb);
    }
}

// One 16-bit sample, high byte first as PNG stores it, six bytes a pixel. Pixel 2, channel 1 is at
// bytes 14 and 15.
unsigned word(const RenderedPng& png, size_t pixel, int channel) {
    const size_t at = pixel * 6 + static_cast<size_t>(channel) * 2;
    return static_cast<unsigned>(png.rgb[at]) << 8 | png.rgb[at + 1];
}

TEST(SixteenBitPng, GradientsFillTheSixteenBitsAndPalettesStayTheirBytes) {
    OutputDir dir;
    // Filaments, nearly all of them outside the set: a smooth ramp of colour.
    const std::vector<std::string> smooth = {"--colouring=smooth", "--center-x=-0.7436",
                                             "--center-y=0.1318",  "--view-width=0.01",
                                             "--width=120",        "--height=80"};
    const RenderedPng eight = render(smooth, dir.path("eight.png"));
    std::vector<std::string> args = smooth;
    args.push_back("--png-depth=16");
    const RenderedPng sixteen = render(args, dir.path("sixteen.png"));
    ASSERT_TRUE(sixteen.ok);
    ASSERT_EQ(sixteen.bitDepth, 16);
    std::set<unsigned> values;
    int offByte = 0;
    for (size_t p = 0; p < 120 * 80; ++p)
        for (int c = 0; c < 3; ++c) {
            const unsigned w = word(sixteen, p, c);
            values.insert(w);
            // A byte b widens to b * 257, as 65535 = 255 * 257; byte 128 becomes 32896. A
            // remainder therefore means a value that eight bits cannot hold.
            offByte += w % 257 != 0;
            // Scaled back, the word must agree with the 8-bit picture to within one level: 1000 /
            // 257 is 3.89, which rounds to 4, so bytes 3 to 5 pass.
            EXPECT_LE(std::abs(std::lround(w / 257.0) - eight.rgb[p * 3 + static_cast<size_t>(c)]),
                      1)
                << "pixel " << p;
        }
    // Far more than the 256 levels a byte has, and mostly between them.
    EXPECT_GT(values.size(), 5000u);
    // More than 21600 of the 28800 samples.
    EXPECT_GT(offByte, 120 * 80 * 3 * 3 / 4);

    // Palette colours are bytes to begin with, so here each word must be exactly its byte times
    // 257. ASSERT stops at the first mismatch instead of reporting up to 9216 of them.
    const std::vector<std::string> palette = {"--mode=5", "--width=64", "--height=48"};
    const RenderedPng bytes = render(palette, dir.path("palette8.png"));
    args = palette;
    args.push_back("--png-depth=16");
    const RenderedPng words = render(args, dir.path("palette16.png"));
    for (size_t p = 0; p < 64 * 48; ++p)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(word(words, p, c), bytes.rgb[p * 3 + static_cast<size_t>(c)] * 257u);

    // A check by a separate PNG reader. It has to be installed: if the shell cannot find it, the
    // status is non-zero and the test fails as well.
    const std::string command = "pngcheck -q " + dir.path("sixteen.png") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck refused the 16-bit PNG";
}

TEST(PictureLocation, APicturesViewTextIsALocation) {
    OutputDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--colouring=relief", "--light=30,60", "--gradient=ember", "--view-width=0.02",
         "--center-x=-0.7436", "--center-y=0.1318"},
        {"--mode=3", "--palette=2", "--zoom=1e18", "--center-x=-1.768610493014677",
         "--center-y=-0.001266613503939", "--iterations=3000"},
        {"--julia=-0.8,0.156", "--mode=6", "--view-width=3"},
    };
    for (const std::vector<std::string>& view : cases) {
        // The first option names the case, so no list may be empty here.
        SCOPED_TRACE(view[0]);
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--width=70", "--height=50"});
        const RenderedPng first = render(args, dir.path("first.png"));
        // The second run gets the picture and the size but none of the view's options, so whatever
        // the View text failed to carry shows up as different pixels.
        const RenderedPng again =
            render({"--location=" + dir.path("first.png"), "--width=70", "--height=50"},
                   dir.path("again.png"));
        EXPECT_EQ(first.rgb, again.rgb);
        ASSERT_NE(again.text("View"), nullptr);
        // The text must also reproduce itself, so a picture made from a picture can serve as a
        // location in turn.
        EXPECT_EQ(first.text("View")->text, again.text("View")->text);
    }
}

} // namespace
