// A zoom video's costs: its keyframes with the target's shared orbits against each rendered alone,
// and how fast frames are composed and encoded.
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"
#include "tool/Options.h"
#include "tool/RenderToFiles.h"
#include "tool/video/Dive.h"
#include "tool/video/FramePipeline.h"
#include "tool/video/FrameSinks.h"
#include "tool/video/KeyframeFolder.h"
#include "tool/video/TargetOrbits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build must define FRACTAL_LOCATIONS_DIR as a string literal, since it is joined to its
// neighbours at compile time. The defaults quoted here repeat the initial values of aloneEvery and
// folderPath in main, so they have to change together.
const char* const usage =
    "usage: video_bench [--alone-every N] [--folder DIR] FRACTAL-RENDER-OPTIONS...\n"
    "  (with --keyframe-range=A-B, only those keyframes, and no frames)\n"
    "  The dive of fractal-render's --video, timed: every keyframe rendered with\n"
    "  the target's shared orbits, every Nth deep keyframe also alone with an\n"
    "  orbit of its own (default 10; 0: none), then the frames composed with\n"
    "  no encoder and composed and encoded by ffmpeg. Keyframes go to DIR\n"
    "  (default video_bench.keyframes), frames to DIR/bench.mp4.\n"
    "  The benchmark dive:\n"
    "    video_bench --location=" FRACTAL_LOCATIONS_DIR "/1e50.txt \\\n"
    "        --width=640 --height=360 --fps=30 --seconds-per-zoom=2\n";

// The steady clock never jumps when the system time is adjusted, so a long render cannot come out
// negative and be mistaken for the -1.0 that marks a failure.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes every frame and keeps none: the composition alone.
class DiscardingSink : public FrameSink {
public:
    // None of the three calls can fail, so with this sink any failure framesPerSecond reports
    // comes from composeFrames.
    bool open(std::string&) override { return true; }
    bool write(const Image&, std::string&) override { return true; }
    bool finish(std::string&) override { return true; }
};

// Renders keyframe k into the folder, with or without the shared orbits;
// its time in seconds, or a negative number on failure.
double renderKeyframe(const Dive& dive, const KeyframeFolder& folder, int k,
                      const SharedOrbits& orbits, Progress& progress) {
    // A copy, so that setting the output path leaves the dive's own request as it was.
    RenderRequest request = dive.keyframe(k);
    request.output = folder.file(k);
    std::string error;
    // The clock covers renderImageFiles alone; fetching the shared orbits happens before the call
    // and is counted apart, by the target.
    const auto start = std::chrono::steady_clock::now();
    if (!renderImageFiles(request, orbits, progress, error)) {
        std::fprintf(stderr, "keyframe %d: %s\n", k, error.c_str());
        return -1.0;
    }
    return secondsSince(start);
}

// The sampled sums cover the same keyframes rendered both ways, so their difference is not skewed
// by some keyframes being slower than others.
struct KeyframeTimes {
    double shared = 0.0;        // every keyframe, shared orbits
    int deep = 0;               // deep keyframes among them
    int sampled = 0;            // deep keyframes also rendered alone
    double sampledShared = 0.0; // their times with shared orbits
    double sampledAlone = 0.0;  // and alone
};

// Stops at the first failure, leaving in t the sums reached so far; main then exits without using
// them.
bool timeKeyframes(const Dive& dive, const KeyframeFolder& folder, int aloneEvery,
                   TargetOrbits& target, KeyframeTimes& t) {
    Progress progress(false);
    SharedOrbits orbits;
    std::string error;
    const VideoRequest& v = dive.keyframe(0).video;
    // Both ends are inclusive. A negative lastKeyframe means up to the dive's last one: with 24
    // keyframes and no range, k runs from 0 to 23.
    const int last =
        v.keyframesOnly && v.lastKeyframe >= 0 ? v.lastKeyframe : dive.keyframeCount() - 1;
    for (int k = v.keyframesOnly ? v.firstKeyframe : 0; k <= last; ++k) {
        const bool deep = dive.keyframe(k).deep();
        // The orbits are fetched once, at the first deep keyframe, and kept for the later ones; a
        // dive with no deep keyframe never asks for them.
        if (deep && !orbits && !target.get(progress, orbits, error)) {
            std::fprintf(stderr, "the target's orbits: %s\n", error.c_str());
            return false;
        }
        const double shared = renderKeyframe(dive, folder, k, deep ? orbits : nullptr, progress);
        if (shared < 0.0)
            return false;
        t.shared += shared;
        t.deep += deep;
        // The sample goes by keyframe number, not by a count of deep ones: with 10, keyframes 10,
        // 20 and so on are taken if deep, and a range of 11-19 yields none. Testing aloneEvery
        // first keeps zero out of the modulo.
        if (deep && aloneEvery > 0 && k % aloneEvery == 0) {
            // Written to the same file as the shared render, which it replaces, so the frames are
            // later composed from this one.
            const double alone = renderKeyframe(dive, folder, k, nullptr, progress);
            if (alone < 0.0)
                return false;
            ++t.sampled;
            t.sampledShared += shared;
            t.sampledAlone += alone;
            std::printf("  keyframe %3d: shared %.2f s, alone %.2f s\n", k, shared, alone);
            std::fflush(stdout);
        }
    }
    return true;
}

// Opening and finishing the sink are inside the timing, so an encoder's closing work counts
// against its rate. A failure gives -1.0, and a failed composition skips finish.
double framesPerSecond(const Dive& dive, const KeyframeFolder& folder, FrameSink& sink,
                       int threads) {
    Progress progress(false);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!sink.open(error) || !composeFrames(dive, folder, sink, threads, progress, error) ||
        !sink.finish(error)) {
        std::fprintf(stderr, "frames: %s\n", error.c_str());
        return -1.0;
    }
    return static_cast<double>(dive.plan().frameCount()) / secondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    int aloneEvery = 10;
    std::string folderPath = "video_bench.keyframes";
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // Given last, without a value, the option falls through to parseOptions. Text that is not
        // a number becomes 0 in atoi, which turns the lone renders off.
        if (std::strcmp(argv[i], "--alone-every") == 0 && i + 1 < argc)
            aloneEvery = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folderPath = argv[++i];
        else
            args.push_back(argv[i]);
    }
    // The frames' settings are fractal-render's: a video to the folder.
    const std::string video = "--video=" + (fs::path(folderPath) / "bench.mp4").string();
    // The pointer refers to the buffer of the string above, which therefore has to stay alive and
    // unchanged while the arguments are parsed.
    args.push_back(const_cast<char*>(video.c_str()));
    RenderRequest request;
    std::string error;
    Dive dive;
    // The dive is made only once the options have parsed to a render; any other outcome ends here
    // with the usage and exit code 2, while later failures return 1.
    if (parseOptions(static_cast<int>(args.size()), args.data(), request, error) !=
            ParseOutcome::render ||
        !Dive::make(request, dive, error)) {
        std::fprintf(stderr, "video_bench: %s\n%s", error.c_str(), usage);
        return 2;
    }
    const KeyframeFolder folder(folderPath, false);
    if (!folder.prepare(error)) {
        std::fprintf(stderr, "video_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s; lanes: %s\n", processorName().c_str(),
                instructionSetName(bestInstructionSet()));
    std::printf("dive: %d keyframes of %d x %d, %lld frames of %d x %d\n", dive.keyframeCount(),
                dive.keyframeWidth(), dive.keyframeHeight(), dive.plan().frameCount(),
                request.width, request.height);
    std::fflush(stdout);

    TargetOrbits target(dive.keyframe(0));
    KeyframeTimes t;
    if (!timeKeyframes(dive, folder, aloneEvery, target, t))
        return 1;
    // Read after timeKeyframes, which is what makes the target fetch its orbits. Their cost is
    // added once here because t.shared leaves it out.
    const double total = target.seconds() + t.shared;
    std::printf("keyframes: %.1f s in all: the target's orbits %.2f s once, then the keyframes "
                "(%d deep) %.1f s\n",
                total, target.seconds(), t.deep, t.shared);
    if (t.sampled > 0) {
        // Alone, each deep keyframe also computes its own orbits: the
        // sample's mean difference stands for those not sampled.
        const double orbit = (t.sampledAlone - t.sampledShared) / t.sampled;
        // For example, 3 sampled taking 9 s alone and 6 s shared give 1 s of orbits each; with 20
        // deep keyframes and 40 s shared, that is 60 s alone. If the target's orbits took 2 s, the
        // total is 42 s and 30% is saved.
        const double singles = t.shared + orbit * t.deep;
        std::printf("sampled deep keyframes: %d, alone %.2f s, shared %.2f s: %.3f s of orbits "
                    "each\n",
                    t.sampled, t.sampledAlone, t.sampledShared, orbit);
        std::printf("rendered alone, about %.1f s; shared, %.1f s: %.1f%% saved\n", singles, total,
                    100.0 * (singles - total) / singles);
    }
    std::fflush(stdout);
    if (request.video.keyframesOnly)
        return 0; // the frames need every keyframe

    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    const int threads = request.threads > 0
                            ? request.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    DiscardingSink discard;
    const double composed = framesPerSecond(dive, folder, discard, threads);
    EncoderSettings settings;
    settings.width = request.width;
    settings.height = request.height;
    settings.framesPerSecond = request.video.framesPerSecond;
    settings.crf = request.video.crf;
    VideoFileSink encoder(request.video.video, settings);
    // This pass composes every frame again from the same keyframes, so its rate includes
    // composition and is not the encoder's alone.
    const double encoded = framesPerSecond(dive, folder, encoder, threads);
    // Checked after both passes, so a failed composition still lets the encoding run and report
    // its own error.
    if (composed < 0.0 || encoded < 0.0)
        return 1;
    std::printf("frames: composed alone %.0f a second; composed and encoded %.0f a second\n",
                composed, encoded);
    return 0;
}
