// Zoom videos made by the renderer as a user makes them, checked through the real ffmpeg and
// ffprobe.
#include "tests/support/HeldFiles.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

// The viewer's start centre with a width of 1/2: three zooms from the start
// view (4 wide), whose centre it shares, so every count is exact.
const std::vector<std::string> threeZooms = {
    "--center-x=-0.5", "--center-y=0.000001",  "--view-width=0.5", "--width=96",
    "--height=64",     "--seconds-per-zoom=1", "--fps=6"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// What a command prints on its standard output; the arguments are the
// test's own, no outside input.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string probe(const std::string& video, const std::string& entries) {
    return commandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" + entries +
        " -of csv=p=0 '" + video + "'");
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expectNoPartialFile(const OutputDir& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir.root()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

void expectSuccess(const ToolRun& run) { ASSERT_EQ(run.exitStatus, 0) << run.standardError; }

// Red, green and blue averaged over blocks of `block` x `block` pixels.
std::vector<double> blockAverages(const std::vector<uint8_t>& rgb, int width, int height,
                                  int block) {
    const int bw = width / block, bh = height / block;
    std::vector<double> out(static_cast<std::size_t>(bw * bh * 3), 0.0);
    for (int y = 0; y < bh * block; ++y)
        for (int x = 0; x < bw * block; ++x)
            for (int c = 0; c < 3; ++c)
                out[static_cast<std::size_t>(((y / block) * bw + x / block) * 3 + c)] +=
                    rgb[static_cast<std::size_t>((y * width + x) * 3 + c)] /
                    static_cast<double>(block * block);
    return out;
}

double psnr(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    const double mse = sum / static_cast<double>(a.size());
    return 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-12));
}

// The keyframe box-filtered down by `factor` in both directions, as a
// frame at its width shows it: each frame pixel the exact area average.
std::vector<double> shrunk(const RenderedPng& key, double factor, int width, int height) {
    std::vector<double> out(static_cast<std::size_t>(width * height * 3), 0.0);
    const auto share = [](int k, double from, double to) {
        return std::max(0.0, std::min<double>(k + 1, to) - std::max<double>(k, from));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ky = static_cast<int>(factor * y); ky < factor * (y + 1); ++ky)
                for (int kx = static_cast<int>(factor * x); kx < factor * (x + 1); ++kx) {
                    const double w = share(kx, factor * x, factor * (x + 1)) *
                                     share(ky, factor * y, factor * (y + 1)) / (factor * factor);
                    for (int c = 0; c < 3; ++c)
                        out[static_cast<std::size_t>((y * width + x) * 3 + c)] +=
                            w * key.rgb[static_cast<std::size_t>((ky * key.width + kx) * 3 + c)];
                }
    return out;
}

TEST(ZoomVideo, ATinyDiveIsAnH264VideoOfEveryFrame) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    const ToolRun run = runTool(with(threeZooms, {"--video=dive.mp4", "--hold=0.5"}), options);
    expectSuccess(run);
    // Three zooms at 6 frames a second, the first frame, and half a second held.
    EXPECT_EQ(
        probe(dir.path("dive.mp4"), "codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames"),
        "h264,96,64,yuv420p,6/1,22");
    // The keyframes' own folder is gone with the finished video.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"dive.mp4"});
    // Off a terminal, only the outcome.
    EXPECT_EQ(run.standardError.rfind("fractal-render: wrote dive.mp4 (22 frames", 0), 0u)
        << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

// On a terminal: a line for the keyframes, which stays, then one for the
// frames, each redrawn in place.
TEST(ZoomVideo, OnATerminalTheKeyframesLineThenTheFramesLine) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    options.stderrOnTerminal = true;
    const ToolRun run = runTool(with(threeZooms, {"--video=dive.mp4"}), options);
    expectSuccess(run);
    const std::string& err = run.standardError;
    const std::size_t keyframe = err.find("keyframe 4 of 4");
    const std::size_t done = err.find("keyframes done: 4 keyframes rendered, 0 reused");
    const std::size_t frames = err.find("frames 19 of 19 encoded");
    const std::size_t wrote = err.find("fractal-render: wrote dive.mp4");
    ASSERT_NE(keyframe, std::string::npos) << err;
    ASSERT_NE(done, std::string::npos) << err;
    ASSERT_NE(frames, std::string::npos) << err;
    ASSERT_NE(wrote, std::string::npos) << err;
    EXPECT_LT(keyframe, done);
    EXPECT_LT(done, frames);
    EXPECT_LT(frames, wrote);
    // The keyframes' line ends with a new line; the frames' line is redrawn
    // in place, and erased for the last.
    EXPECT_LT(err.find('\n', done), frames);
    EXPECT_EQ(err.find('\n', frames), err.size() - 1) << err;
}

// Below the double range, through the deep engine: the last frame is the
// target as fractal-render draws it, to the encoder's loss. H.264 keeps
// little of a fractal's finest detail at this size, so both are compared
// as blocks of 8 x 8 pixels.
TEST(ZoomVideo, TheLastFrameIsTheTargetAsARenderOfIt) {
    OutputDir dir;
    const std::vector<std::string> target = {"--location=" FRACTAL_LOCATIONS_DIR "/1e14.txt",
                                             "--width=96", "--height=64"};
    expectSuccess(runTool(with(target, {"--video=" + dir.path("deep.mp4"), "--fps=2"})));
    expectSuccess(runTool(with(target, {"--output=" + dir.path("target.png")})));
    commandOutput("ffmpeg -v error -sseof -0.6 -i '" + dir.path("deep.mp4") + "' -update 1 -y '" +
                  dir.path("last.png") + "'");
    const RenderedPng last = readRenderedPng(dir.path("last.png"));
    const RenderedPng still = readRenderedPng(dir.path("target.png"));
    ASSERT_TRUE(last.ok && still.ok);
    ASSERT_EQ(last.width, 96);
    ASSERT_EQ(last.height, 64);
    const double db = psnr(blockAverages(last.rgb, 96, 64, 8), blockAverages(still.rgb, 96, 64, 8));
    EXPECT_GT(db, 28.0);
}

// With PNG frames nothing is lost to an encoder: a frame at a keyframe's
// width is that keyframe scaled down, pixel for pixel, and so is the last.
TEST(ZoomVideo, AFrameAtAKeyframesWidthIsThatKeyframeScaledDown) {
    for (const char* scale : {"2", "1.5"}) {
        SCOPED_TRACE(scale);
        OutputDir dir;
        expectSuccess(runTool(
            with(threeZooms, {"--frames=" + dir.path("frames"), "--keyframes=" + dir.path("keys"),
                              std::string("--keyframe-scale=") + scale})));
        const double factor = std::atof(scale);
        // Six frames a zoom: frame 6 is one zoom in from the start, at
        // keyframe 2's width.
        for (const auto& [frame, keyframe] : {std::pair<int, int>{6, 2}, {12, 1}, {18, 0}}) {
            char name[32];
            std::snprintf(name, sizeof name, "frames/frame_%06d.png", frame);
            const RenderedPng shown = readRenderedPng(dir.path(name));
            std::snprintf(name, sizeof name, "keys/keyframe_%04d.png", keyframe);
            const RenderedPng key = readRenderedPng(dir.path(name));
            ASSERT_TRUE(shown.ok && key.ok) << name;
            ASSERT_EQ(key.width, 96 * factor);
            ASSERT_EQ(key.height, 64 * factor);
            const std::vector<double> expected = shrunk(key, factor, 96, 64);
            int off = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                off += std::fabs(shown.rgb[i] - expected[i]) > 1.0;
            EXPECT_EQ(off, 0) << "frame " << frame;
        }
        EXPECT_TRUE(fs::exists(dir.path("frames/frame_000018.png")));
        EXPECT_FALSE(fs::exists(dir.path("frames/frame_000019.png")));
    }
}

// Frame after frame the picture changes by about as much, and no more
// where a frame passes a keyframe's width, which is where an unblended
// dive would jump from one keyframe to the next.
TEST(ZoomVideo, NoJumpWhereTheFramesPassAKeyframe) {
    OutputDir dir;
    std::vector<std::string> args = with(threeZooms, {"--frames=" + dir.path("f")});
    // The last --fps stands: 256 frames a zoom, so that zooming alone moves
    // each frame little and a jump would stand out.
    args.push_back("--fps=256");
    expectSuccess(runTool(args));
    const auto frame = [&](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "f/frame_%06d.png", i);
        return readRenderedPng(dir.path(name));
    };
    const auto step = [&](int i) { // frame i - 1 to frame i
        const RenderedPng a = frame(i - 1), b = frame(i);
        double sum = 0.0;
        for (std::size_t k = 0; k < a.rgb.size(); ++k)
            sum += std::fabs(static_cast<double>(a.rgb[k]) - b.rgb[k]);
        return sum / static_cast<double>(a.rgb.size());
    };
    for (int keyframeWidth : {256, 512}) {
        double around = 0.0;
        for (int i : {keyframeWidth - 2, keyframeWidth - 1, keyframeWidth + 2, keyframeWidth + 3})
            around = std::max(around, step(i));
        const double across = std::max(step(keyframeWidth), step(keyframeWidth + 1));
        EXPECT_GT(around, 0.0);
        EXPECT_LE(across, 1.5 * around) << "at frame " << keyframeWidth;
    }
}

// Keyframes rendered in parts (as a cluster would) are taken up by the run
// that makes the video, and a rerun renders nothing again.
TEST(ZoomVideo, KeyframesRenderedInPartsOrBeforeAreReused) {
    OutputDir dir;
    const std::string keys = "--keyframes=" + dir.path("keys");
    const ToolRun part = runTool(with(threeZooms, {keys, "--keyframe-range=1-2"}));
    expectSuccess(part);
    EXPECT_EQ(fs::directory_iterator(dir.path("keys")) == fs::directory_iterator(), false);
    EXPECT_TRUE(fs::exists(dir.path("keys/keyframe_0001.png")));
    EXPECT_TRUE(fs::exists(dir.path("keys/keyframe_0002.png")));
    EXPECT_FALSE(fs::exists(dir.path("keys/keyframe_0000.png")));
    const std::string second = fileBytes(dir.path("keys/keyframe_0002.png"));

    const ToolRun whole = runTool(with(threeZooms, {keys, "--frames=" + dir.path("a")}));
    expectSuccess(whole);
    EXPECT_NE(whole.standardError.find("2 keyframes rendered, 2 reused"), std::string::npos)
        << whole.standardError;
    EXPECT_EQ(fileBytes(dir.path("keys/keyframe_0002.png")), second);

    const ToolRun again = runTool(with(threeZooms, {keys, "--frames=" + dir.path("b")}));
    expectSuccess(again);
    EXPECT_NE(again.standardError.find("0 keyframes rendered, 4 reused"), std::string::npos)
        << again.standardError;
    EXPECT_EQ(fileBytes(dir.path("a/frame_000010.png")), fileBytes(dir.path("b/frame_000010.png")));

    // Another palette is another picture: every keyframe is rendered anew.
    const ToolRun recoloured =
        runTool(with(threeZooms, {keys, "--palette=2", "--frames=" + dir.path("c")}));
    expectSuccess(recoloured);
    EXPECT_NE(recoloured.standardError.find("4 keyframes rendered, 0 reused"), std::string::npos)
        << recoloured.standardError;
}

// The target's orbits are computed for a range that holds the target, and
// not for a wider deep keyframe whose own orbit costs less (2058 iterations
// against the target's 4036, at the same precision).
TEST(ZoomVideo, ARangeComputesTheTargetsOrbitsOnlyWhereTheyPay) {
    for (const auto& [range, shares] : {std::pair<std::string, bool>{"0-1", true}, {"16", false}}) {
        OutputDir dir;
        ToolRunOptions options;
        options.stderrOnTerminal = true;
        const ToolRun run =
            runTool({"--location=" FRACTAL_LOCATIONS_DIR "/1e14.txt", "--width=96", "--height=64",
                     "--keyframes=" + dir.path("keys"), "--keyframe-range=" + range},
                    options);
        expectSuccess(run);
        EXPECT_EQ(run.standardError.find("the target's reference") != std::string::npos, shares)
            << range << ": " << run.standardError;
        // Either way its keyframes are deep: with orbits of their own, or
        // only tables of their own.
        EXPECT_NE(run.standardError.find(shares ? "approximation table" : "reference orbit"),
                  std::string::npos)
            << range << ": " << run.standardError;
    }
}

// Ctrl-C part way: no video and no partial file, and the next run picks up
// the keyframes that were finished.
TEST(ZoomVideo, AStoppedDiveResumesWithTheKeyframesItFinished) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    const std::vector<std::string> args = {"--location=" FRACTAL_LOCATIONS_DIR "/1e14.txt",
                                           "--width=320",
                                           "--height=240",
                                           "--fps=2",
                                           "--video=dive.mp4",
                                           "--threads=1"};
    const int pid = startTool(args, options);
    const std::string first = dir.path("dive.mp4.keyframes/keyframe_0001.png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(first) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGINT);
    int signalNumber = 0;
    ASSERT_TRUE(endedBySignal(pid, signalNumber));
    EXPECT_EQ(signalNumber, SIGINT);
    ASSERT_TRUE(fs::exists(first));
    expectNoPartialFile(dir);
    EXPECT_FALSE(fs::exists(dir.path("dive.mp4")));

    const ToolRun rerun = runTool(args, options);
    expectSuccess(rerun);
    EXPECT_EQ(rerun.standardError.find(" 0 reused"), std::string::npos) << rerun.standardError;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"dive.mp4"});
}

// Stopped while ffmpeg writes: by SIGTERM, which ends ffmpeg with it, or
// killed outright, after which ffmpeg finishes on its own into a file
// without a name. Either way no partial video is left, nor written again
// by an encoder finishing on its own.
TEST(ZoomVideo, AVideoStoppedWhileEncodingLeavesNoPartialFile) {
    for (int stop : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(stop);
        OutputDir dir;
        if (stop == SIGKILL && !makesUnnamedFiles(dir.root()))
            continue; // a named temporary is what a kill leaves here
        ToolRunOptions options;
        options.workingDirectory = dir.root();
        const std::vector<std::string> args = with(threeZooms, {"--keyframes=keys"});
        expectSuccess(runTool(with(args, {"--keyframes-only"}), options));
        const int pid = startTool(with(args, {"--video=dive.mp4", "--fps=400"}), options);
        // ffmpeg has the video open.
        ASSERT_TRUE(waitUntilHeld(pid, dir.root(), 1, 30.0, true));
        const std::vector<int> encoders = childrenOf(pid);
        kill(pid, stop);
        int signalNumber = 0;
        ASSERT_TRUE(endedBySignal(pid, signalNumber));
        EXPECT_EQ(signalNumber, stop);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int encoder : encoders)
            while (!filesHeldUnder(encoder, dir.root()).empty() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"keys"});
    }
}

struct BadVideo {
    std::vector<std::string> args;
    int status;
    std::string message;
};

TEST(ZoomVideo, BadInputGetsOneLineAndNoFile) {
    const BadVideo cases[] = {
        {{"--video=missing/dive.mp4"},
         failureStatus,
         "cannot write missing/dive.mp4: the folder missing does not exist"},
        {{"--video=dive.mp4", "--width=95"},
         usageStatus,
         "H.264 needs an even width and height; try --width=96 --height=64"},
        {{"--video=dive.mp4", "--fps=0"}, usageStatus, "--fps: '0' must be above 0"},
        {{"--video=dive.mp4", "--seconds-per-zoom=-1"}, usageStatus, "--seconds-per-zoom"},
        {{"--video=dive.mp4", "--crf=52"}, usageStatus, "--crf: '52' is out of range 0 to 51"},
        {{"--video=dive.mp4", "--view-width=8"},
         usageStatus,
         "the target view is not deeper than the start view"},
        {{"--video=dive.mp4", "--frames=f"}, usageStatus, "--video and --frames"},
        {{"--frames=missing/frames"},
         failureStatus,
         "cannot write missing/frames: the folder missing does not exist"},
        {{"--video=dive.mp4", "--output=a.png"}, usageStatus, "--output is for a still image"},
        {{"--keyframes-only"}, usageStatus, "--keyframes-only needs --keyframes=DIR"},
        {{"--keyframes=k", "--keyframe-range=3-1"}, usageStatus, "--keyframe-range: '3-1'"},
        {{"--keyframes=k", "--keyframe-range=0-40"},
         usageStatus,
         "--keyframe-range: this dive has keyframes 0 to 3"},
        {{"--fps=30"}, usageStatus, "are for a video"},
        {{"--video=dive.mp4", "--keyframe-scale=5"},
         usageStatus,
         "--keyframe-scale: '5' is not a number from 1 to 4"},
        {{"--video=dive.mp4", "--keyframe-scale=1.3"},
         usageStatus,
         "--keyframe-scale: 96 x 64 times 1.3 is not a whole number of pixels"},
    };
    for (const BadVideo& input : cases) {
        std::string described;
        for (const std::string& a : input.args)
            described += a + " ";
        SCOPED_TRACE(described);
        OutputDir dir;
        ToolRunOptions options;
        options.workingDirectory = dir.root();
        std::vector<std::string> args = {"--center-x=-0.5", "--view-width=0.5", "--width=96",
                                         "--height=64"};
        args.insert(args.end(), input.args.begin(), input.args.end());
        const ToolRun run = runTool(args, options);
        EXPECT_EQ(run.exitStatus, input.status) << run.standardError;
        EXPECT_EQ(run.standardError.rfind("fractal-render: ", 0), 0u) << run.standardError;
        EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
        EXPECT_NE(run.standardError.find(input.message), std::string::npos) << run.standardError;
        EXPECT_TRUE(dir.entries().empty());
    }
}

// A still, a video and a folder of frames into a folder that is not there
// get the same line, naming the file and the folder that is missing.
TEST(ZoomVideo, AMissingFolderIsToldAsForAStill) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--output=missing/x.png"},
         "cannot write missing/x.png: the folder missing does not exist"},
        {{"--output=a/b/x.png"}, "cannot write a/b/x.png: the folder a/b does not exist"},
        {{"--video=missing/x.mp4", "--view-width=0.01"},
         "cannot write missing/x.mp4: the folder missing does not exist"},
        {{"--frames=a/b/frames", "--view-width=0.01"},
         "cannot write a/b/frames: the folder a/b does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        OutputDir dir;
        ToolRunOptions options;
        options.workingDirectory = dir.root();
        std::vector<std::string> args = {"--width=96", "--height=64"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(args, options);
        EXPECT_EQ(run.exitStatus, failureStatus);
        EXPECT_EQ(run.standardError, std::string("fractal-render: ") + c.line + "\n");
        EXPECT_TRUE(dir.entries().empty());
    }
}

// Told before any keyframe is rendered, with the way around it.
TEST(ZoomVideo, WithoutFfmpegItSaysSoAtOnce) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    options.searchPath = dir.root();
    const ToolRun run = runTool(with(threeZooms, {"--video=dive.mp4"}), options);
    EXPECT_EQ(run.exitStatus, failureStatus);
    EXPECT_NE(run.standardError.find("needs ffmpeg, which is not on PATH"), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("--frames=DIR"), std::string::npos);
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1);
    EXPECT_TRUE(dir.entries().empty());
}

// A disk that fills up, while the keyframes are written or while ffmpeg
// writes the video: one line, and nothing partial left.
TEST(ZoomVideo, AFullDiskPartWayLeavesNoPartialFile) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    options.fileSizeLimit = 4000;
    const ToolRun keyframes = runTool(with(threeZooms, {"--video=dive.mp4"}), options);
    EXPECT_EQ(keyframes.exitStatus, failureStatus) << keyframes.standardError;
    EXPECT_EQ(keyframes.standardError.find('\n'), keyframes.standardError.size() - 1)
        << keyframes.standardError;
    EXPECT_FALSE(fs::exists(dir.path("dive.mp4")));
    expectNoPartialFile(dir);

    // Keyframes in place, the video itself is what no longer fits.
    options.fileSizeLimit = -1;
    expectSuccess(runTool(with(threeZooms, {"--keyframes=keys", "--keyframes-only"}), options));
    options.fileSizeLimit = 2000;
    const ToolRun video =
        runTool(with(threeZooms, {"--keyframes=keys", "--video=dive.mp4", "--fps=30"}), options);
    EXPECT_EQ(video.exitStatus, failureStatus) << video.standardError;
    EXPECT_NE(video.standardError.find("cannot write dive.mp4: ffmpeg"), std::string::npos)
        << video.standardError;
    EXPECT_EQ(video.standardError.find('\n'), video.standardError.size() - 1)
        << video.standardError;
    for (const std::string& name : dir.entries())
        EXPECT_TRUE(name == "keys" || name == "dive.mp4.keyframes") << name;
    EXPECT_FALSE(fs::exists(dir.path("dive.mp4")));
    expectNoPartialFile(dir);

    // PNG frames: the frame that does not fit is named, libpng says nothing
    // of its own, and no partial frame is left.
    const ToolRun frames =
        runTool(with(threeZooms, {"--keyframes=keys", "--frames=frames"}), options);
    EXPECT_EQ(frames.exitStatus, failureStatus) << frames.standardError;
    EXPECT_EQ(frames.standardError.rfind("fractal-render: cannot write frames/frame_", 0), 0u)
        << frames.standardError;
    EXPECT_EQ(frames.standardError.find('\n'), frames.standardError.size() - 1)
        << frames.standardError;
    expectNoPartialFile(dir);
}

} // namespace
