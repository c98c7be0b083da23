// fractal-render's EXR output read back with OpenEXR: the escape data against the engine's own, the colours against the PNG, and the View text as a location.
#include "fractal/Engines.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"
#include "tool/EnginePreparation.h"
#include "tool/Options.h"
#include "tool/ViewText.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>
#include <half.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks EXR files by rendering pictures with the tool and loading the results into plain vectors,
// one element per pixel in row order. The first test sets each pixel beside an in-process engine
// evaluation of the same arguments and beside a PNG of the same picture. The later ones cover a
// chosen set of channels, a picture rendered again from the EXR used as a location, keyframe EXRs
// against a still, and equal bytes on one thread and on four. The vectors must have their final
// size before OpenEXR reads, because the frame buffer holds bare pointers into them.
struct ExrImage {
    int width = 0, height = 0;
    std::vector<std::string> channels;
    std::vector<half> red, green, blue;
    std::vector<unsigned> count;
    std::vector<float> fraction, deX, deY, phase;
    std::string view, convention;
};

// Sizes the vector first and only then takes its address, so it must not be resized between this
// call and readPixels. T has to match the pixel type in size: half for HALF, a 4-byte type for
// UINT and FLOAT.
template <class T>
void slice(Imf::FrameBuffer& buffer, const char* name, Imf::PixelType type, std::vector<T>& into,
           int width, int height) {
    into.assign(static_cast<size_t>(width) * static_cast<size_t>(height), T{});
    // OpenEXR takes the base as the address of pixel (0, 0), so this addressing relies on a data
    // window that starts there. For 48 floats a row the strides are 4 bytes along x and 192 along
    // y.
    buffer.insert(name, Imf::Slice(type, reinterpret_cast<char*>(into.data()), sizeof(T),
                                   sizeof(T) * static_cast<size_t>(width)));
}

ExrImage readExr(const std::string& path) {
    Imf::InputFile file(path.c_str());
    const Imath::Box2i window = file.header().dataWindow();
    ExrImage image;
    // Both corners of a data window are inclusive, hence the + 1: columns 0 to 47 make a width of
    // 48.
    image.width = window.max.x - window.min.x + 1;
    image.height = window.max.y - window.min.y + 1;
    // The names come from the header because the read below can't show a missing channel: OpenEXR
    // fills a slice that the file has no channel for with zeros.
    for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c)
        image.channels.push_back(c.name());
    // The lookup gives null when the attribute is absent or not a string. The text then stays
    // empty, and it is the caller's comparison that fails.
    if (const auto* view = file.header().findTypedAttribute<Imf::StringAttribute>("View"))
        image.view = view->value();
    if (const auto* c = file.header().findTypedAttribute<Imf::StringAttribute>("ContinuousCount"))
        image.convention = c->value();
    Imf::FrameBuffer buffer;
    const int w = image.width, h = image.height;
    slice(buffer, "R", Imf::HALF, image.red, w, h);
    slice(buffer, "G", Imf::HALF, image.green, w, h);
    slice(buffer, "B", Imf::HALF, image.blue, w, h);
    slice(buffer, "N", Imf::UINT, image.count, w, h);
    slice(buffer, "NF", Imf::FLOAT, image.fraction, w, h);
    slice(buffer, "DEX", Imf::FLOAT, image.deX, w, h);
    slice(buffer, "DEY", Imf::FLOAT, image.deY, w, h);
    slice(buffer, "T", Imf::FLOAT, image.phase, w, h);
    file.setFrameBuffer(buffer);
    // Only here are the vectors filled. The last scan line is inclusive too.
    file.readPixels(window.min.y, window.max.y);
    return image;
}

// Takes the words by value because argv needs writable characters. The program name goes in before
// any pointer is taken, since growing the vector later could leave argv dangling.
RenderRequest parsed(std::vector<std::string> words) {
    words.insert(words.begin(), "fractal-render");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    RenderRequest request;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), request, error),
              ParseOutcome::render)
        << error;
    return request;
}

// The engine's data of every pixel's middle sample, its distance estimate
// in pixels.
std::vector<TexelData> engineData(const RenderRequest& request) {
    const std::unique_ptr<Engine> engine = engineFor(pictureOf(request), 2);
    Progress silent(false);
    std::string error;
    // EXPECT rather than ASSERT, as a fatal assertion can't be used in a function that returns a
    // value. After a failure the evaluation still goes on.
    EXPECT_TRUE(prepareEngine(*engine, request, silent, error)) << error;
    const int n = request.supersample;
    std::vector<TexelRun> runs;
    // One run for each pixel row, starting at sample n / 2 both ways and stepping n samples to the
    // next pixel. With n = 3, row 2 starts at sample (1, 7) and goes on to (4, 7); with n = 1 it
    // takes every sample.
    for (int y = 0; y < request.height; ++y)
        runs.push_back(TexelRun{n / 2, y * n + n / 2, n, request.width});
    std::vector<TexelData> data(static_cast<size_t>(request.width * request.height));
    engine->evaluateData(renderParams(request), runs.data(), static_cast<int>(runs.size()),
                         needsContinuous | needsDerivative | needsPhase, data.data());
    for (TexelData& t : data) {
        // The engine's estimate is measured in samples, so 6 samples at n = 3 become 2 pixels.
        t.deX /= static_cast<float>(n);
        t.deY /= static_cast<float>(n);
    }
    return data;
}

// The sRGB transfer curve from linear light to encoded value, with its straight piece near black.
// Linear 0.5 gives about 0.735, which is 187.5 of 255.
double encoded(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

struct ExrCase {
    const char* what;
    std::vector<std::string> view;
};

// The sample counts matter here: with 1, 2 and 3 samples a side the middle sample is index 0, 1
// and 1. The third case names no colouring and so runs with the tool's default.
const ExrCase exrCases[] = {
    {"smooth, plain", {"--colouring=smooth", "--center-x=-0.75", "--view-width=0.5"}},
    {"distance, deep, 2 x 2 samples",
     {"--colouring=distance", "--zoom=1e13", "--supersample=2", "--center-x=-1.768610493014677",
      "--center-y=-0.001266613503939"}},
    {"mode 5, 3 x 3 samples", {"--supersample=3", "--center-x=-0.75", "--view-width=0.6"}},
    {"phase on a Julia set", {"--colouring=phase", "--julia=-0.8,0.156", "--view-width=3"}},
};

TEST(ExrOutput, HoldsTheEnginesDataAndThePicturesColours) {
    OutputDir dir;
    for (const ExrCase& c : exrCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.view;
        // The size is added before the arguments are copied, so the EXR, the PNG and the engine's
        // own data describe the same 48 x 32 pixels.
        args.insert(args.end(), {"--width=48", "--height=32"});
        std::vector<std::string> toExr = args, toPng = args;
        toExr.push_back("--output=" + dir.path("data.exr"));
        toPng.push_back("--output=" + dir.path("picture.png"));
        const ToolRun run = runTool(toExr);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        ASSERT_EQ(runTool(toPng).exitStatus, 0);
        const ExrImage exr = readExr(dir.path("data.exr"));
        const RenderedPng png = readRenderedPng(dir.path("picture.png"));
        ASSERT_EQ(exr.width, 48);
        ASSERT_EQ(exr.height, 32);
        EXPECT_EQ(exr.channels.size(), 8u);
        EXPECT_EQ(exr.convention, "N + NF");
        ASSERT_NE(png.text("View"), nullptr);
        EXPECT_EQ(exr.view, png.text("View")->text);

        const std::vector<TexelData> data = engineData(parsed(args));
        int escaped = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            // Fatal, unlike the checks after it, so a wrong count ends the test at once instead of
            // reporting up to 1536 pixels.
            ASSERT_EQ(exr.count[i], data[i].count) << "pixel " << i;
            EXPECT_EQ(exr.fraction[i], data[i].fraction) << "pixel " << i;
            // A few units in the last place are allowed, because engineData rounds when it divides
            // by the sample count. Count, fraction and phase are not rescaled and must match
            // exactly.
            EXPECT_FLOAT_EQ(exr.deX[i], data[i].deX) << "pixel " << i;
            EXPECT_FLOAT_EQ(exr.deY[i], data[i].deY) << "pixel " << i;
            EXPECT_EQ(exr.phase[i], data[i].phase) << "pixel " << i;
            escaped += !data[i].inside();
            const half channels[3] = {exr.red[i], exr.green[i], exr.blue[i]};
            // The EXR holds linear light and the PNG encoded bytes, so the halves are encoded
            // before comparing. One level of slack covers rounding: linear 0.5 comes to 187.5 and
            // accepts 187 or 188.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(encoded(static_cast<float>(channels[k])) * 255.0,
                            png.rgb[i * 3 + static_cast<size_t>(k)], 1.0)
                    << "pixel " << i;
        }
        // Guards against a view lying wholly inside the set, where the comparisons would show
        // little about escape data.
        EXPECT_GT(escaped, 0);
    }
}

TEST(ExrOutput, TheChannelsAskedForAndTheViewReadBack) {
    OutputDir dir;
    const std::vector<std::string> view = {
        "--colouring=relief", "--gradient=ocean", "--center-x=-0.7436", "--center-y=0.1318",
        "--view-width=0.01",  "--width=40",       "--height=30"};
    std::vector<std::string> args = view;
    // The channels are asked for out of alphabetical order on purpose, and the EXR is written
    // without most of the data a full one holds.
    args.insert(args.end(), {"--exr-channels=N,T,R", "--output=" + dir.path("few.exr")});
    ASSERT_EQ(runTool(args).exitStatus, 0);
    Imf::InputFile file(dir.path("few.exr").c_str());
    std::vector<std::string> names;
    for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c)
        names.push_back(c.name());
    EXPECT_EQ(names, (std::vector<std::string>{"N", "R", "T"})); // OpenEXR sorts them

    args = view;
    args.push_back("--output=" + dir.path("direct.png"));
    ASSERT_EQ(runTool(args).exitStatus, 0);
    // Only the size is passed again. Centre, width, colouring and gradient have to come from the
    // EXR, so equal pixels below show that its View text carries them.
    const ToolRun again = runTool({"--location=" + dir.path("few.exr"), "--width=40", "--height=30",
                                   "--output=" + dir.path("again.png")});
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(readRenderedPng(dir.path("again.png")).rgb,
              readRenderedPng(dir.path("direct.png")).rgb);

    const std::string command = "exrheader " + dir.path("few.exr") + " >/dev/null 2>&1";
    // The extra check runs only where the shell finds exrheader; elsewhere the test passes without
    // it.
    if (std::system("command -v exrheader >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(command.c_str()), 0) << "exrheader refused the file";
    }
}

// A file that can't be opened gives an empty vector, just as an empty file does. The keyframe test
// uses this to show that no EXR was written, and the thread test rules it out before comparing.
std::vector<char> bytesOf(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> bytes;
    if (!f)
        return bytes;
    char buffer[4096];
    // fread returns 0 at the end of the file and on a read error alike, and either ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// A keyframe's EXR is its still's data beside the very PNG a run without
// it writes.
TEST(ExrOutput, KeyframesGetTheirDataBesideThem) {
    OutputDir dir;
    const std::vector<std::string> dive = {
        "--colouring=smooth", "--center-x=-0.7436", "--center-y=0.1318",   "--view-width=0.001",
        "--width=40",         "--height=30",        "--keyframe-range=0-1"};
    std::vector<std::string> with = dive, without = dive;
    with.insert(with.end(), {"--keyframes=" + dir.path("with"), "--keyframes-exr"});
    without.push_back("--keyframes=" + dir.path("without"));
    ASSERT_EQ(runTool(with).exitStatus, 0);
    ASSERT_EQ(runTool(without).exitStatus, 0);
    for (const char* k : {"keyframe_0000", "keyframe_0001"}) {
        SCOPED_TRACE(k);
        const std::string png = dir.path("with") + "/" + k + ".png";
        EXPECT_EQ(bytesOf(png), bytesOf(dir.path("without") + "/" + k + ".png"));
        EXPECT_TRUE(bytesOf(dir.path("without") + "/" + k + ".exr").empty());
        const ExrImage beside = readExr(dir.path("with") + "/" + k + ".exr");
        EXPECT_EQ(beside.view, readRenderedPng(png).text("View")->text);
        // The still takes its view from the keyframe's PNG. Comparing whole vectors also checks
        // the size: the keyframe must hold 80 x 60 = 4800 pixels, though the dive asks for 40 x
        // 30.
        const ToolRun still = runTool({"--location=" + png, "--width=80", "--height=60",
                                       "--output=" + dir.path("still.exr")});
        ASSERT_EQ(still.exitStatus, 0) << still.standardError;
        const ExrImage alone = readExr(dir.path("still.exr"));
        EXPECT_EQ(beside.count, alone.count);
        EXPECT_EQ(beside.fraction, alone.fraction);
        EXPECT_EQ(beside.deX, alone.deX);
        EXPECT_EQ(beside.phase, alone.phase);
    }
}

// Where a run writes its EXR, the arguments that ask for it.
struct ExrTarget {
    std::vector<std::string> args;
    std::string file;
};

// The rows reach OpenEXR in bands as tall as the threads can share, the
// last one short: the file, a still or a keyframe's beside its PNG, is the
// same on one thread as on several.
TEST(ExrOutput, IsTheSameFileOnOneThreadAsOnSeveral) {
    OutputDir dir;
    const std::vector<std::string> view = {"--colouring=smooth", "--center-x=-0.7436",
                                           "--center-y=0.1318",  "--view-width=0.004",
                                           "--width=24",         "--height=300"};
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. The run's
        // name goes into the path, so the two thread counts write to separate places.
        ExrTarget (*target)(const OutputDir& dir, const std::string& run);
    } cases[] = {
        {"a still",
         [](const OutputDir& d, const std::string& run) {
             return ExrTarget{{"--output=" + d.path(run + ".exr")}, d.path(run + ".exr")};
         }},
        {"a keyframe's",
         [](const OutputDir& d, const std::string& run) {
             // The range 1-1 asks for a single keyframe, whose number appears in the file name.
             return ExrTarget{
                 {"--keyframes=" + d.path(run), "--keyframes-exr", "--keyframe-range=1-1"},
                 d.path(run) + "/keyframe_0001.exr"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<char>> files;
        for (const std::string threads : {"1", "4"}) {
            const ExrTarget target = c.target(dir, "threads" + threads);
            std::vector<std::string> args = view;
            args.push_back("--threads=" + threads);
            args.insert(args.end(), target.args.begin(), target.args.end());
            const ToolRun run = runTool(args);
            ASSERT_EQ(run.exitStatus, 0) << run.standardError;
            files.push_back(bytesOf(target.file));
            // Without this, two files that were never written would compare as equal below.
            ASSERT_FALSE(files.back().empty()) << target.file;
        }
        EXPECT_EQ(files[0], files[1]);
    }
}

} // namespace
