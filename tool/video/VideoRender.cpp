// A zoom video from request to finished file: its keyframes rendered (or reused), its frames
// composed and encoded.
#include "tool/video/VideoRender.h"

#include "fractal/Engines.h"
#include "fractal/engine/WorkerPool.h"
#include "tool/EnginePreparation.h"
#include "tool/RenderToFiles.h"
#include "tool/video/Dive.h"
#include "tool/video/FrameSinks.h"
#include "tool/video/KeyframeFolder.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char *const programName = "fractal-render";

int fail(Progress &progress, const std::string &message, int status = 1) {
    progress.clear();
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return status;
}

std::string minutesAndSeconds(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// The file or folder the frames go to, without a trailing separator.
std::string outputOf(const VideoRequest &v) {
    std::string out = !v.video.empty() ? v.video : v.frames;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\'))
        out.pop_back();
    return out;
}

// What can be told before any work: the video's folder, and ffmpeg.
bool checkOutputs(const VideoRequest &v, std::string &error) {
    if (v.video.empty())
        return true;
    std::error_code ec;
    const fs::path parent = fs::path(v.video).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        error = "--video: the folder " + parent.string() + " does not exist";
        return false;
    }
    if (fs::is_directory(v.video, ec)) {
        error = "--video: " + v.video + " is a folder";
        return false;
    }
    if (!EncoderProcess::available(encoderProgram)) {
        error = "--video needs ffmpeg, which is not on PATH: install it, or write PNG frames "
                "with --frames=DIR for an encoder of your own";
        return false;
    }
    return true;
}

// The orbits that every deep keyframe takes: the target's, computed once.
class TargetOrbits {
  public:
    explicit TargetOrbits(RenderRequest request) : target(std::move(request)) {}

    bool get(Progress &progress, SharedOrbits &out, std::string &error) {
        if (!orbits) {
            progress.setLabel("the target's reference: ");
            DeepEngine engine(1);
            if (!prepareEngine(engine, target, progress, error))
                return false;
            orbits = engine.reference();
        }
        out = orbits;
        return true;
    }

  private:
    RenderRequest target;
    SharedOrbits orbits;
};

struct KeyframeTally {
    int rendered = 0, reused = 0;
};

// Renders the keyframes first .. last that the folder does not hold yet.
bool renderKeyframes(const Dive &dive, const KeyframeFolder &folder, int first, int last,
                     int threads, Progress &progress, KeyframeTally &tally, std::string &error) {
    std::vector<int> missing;
    double work = 0.0, done = 0.0;
    for (int k = first; k <= last; ++k)
        if (folder.holds(k, dive.keyframe(k)))
            ++tally.reused;
        else
            missing.push_back(k);
    // Time left is told by the iteration limits still to come: deeper
    // keyframes, with higher limits, take longer.
    for (int k : missing)
        work +=
            static_cast<double>(iterationLimitFor(dive.keyframe(k).view, dive.keyframe(k).grid()));
    TargetOrbits orbits(dive.keyframe(0));
    double spent = 0.0;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const int k = missing[i];
        RenderRequest request = dive.keyframe(k);
        request.output = folder.file(k);
        request.threads = threads;
        SharedOrbits shared;
        if (request.deep() && !orbits.get(progress, shared, error))
            return false;
        const double started = progress.elapsedSeconds();
        std::string label =
            "keyframe " + std::to_string(i + 1) + " of " + std::to_string(missing.size());
        if (done > 0.0)
            label += ", " + minutesAndSeconds(spent / done * (work - done)) + " left";
        progress.setLabel(label + ": ");
        if (!renderImageFiles(request, shared, progress, error))
            return false;
        spent += progress.elapsedSeconds() - started;
        done += static_cast<double>(iterationLimitFor(request.view, request.grid()));
        ++tally.rendered;
    }
    progress.setLabel("");
    return true;
}

// Frames handed from the composing threads to the sink's thread through a
// ring of a few buffers, so that frames are composed while others are
// written.
class FrameHandoff {
  public:
    FrameHandoff(int width, int height) : buffers(slots, RgbImage(width, height)) {}

    // The buffer to compose frame `i` into, once the writer is through with it.
    RgbImage *forComposing(long long i) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return failed || written >= i - slots; });
        return failed ? nullptr : &buffers[static_cast<std::size_t>(i % slots)];
    }
    void composed(long long i) {
        std::lock_guard<std::mutex> lock(mutex);
        ready = i + 1;
        changed.notify_all();
    }
    // Writes frames 0 .. count - 1 as they are composed; false on failure.
    bool writeAll(FrameSink &sink, long long count, Progress &progress, std::string &error) {
        for (long long i = 0; i < count; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return ready > i || abandoned; });
                if (abandoned)
                    return false;
            }
            if (!sink.write(buffers[static_cast<std::size_t>(i % slots)], error)) {
                std::lock_guard<std::mutex> lock(mutex);
                failed = true;
                changed.notify_all();
                return false;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                written = i;
                changed.notify_all();
            }
            showFrames(progress, i + 1, count);
        }
        return true;
    }
    void abandon() {
        std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
        changed.notify_all();
    }

  private:
    void showFrames(Progress &progress, long long done, long long count) {
        const double now = progress.elapsedSeconds();
        if (done < count && now - lastShown < 0.2)
            return;
        if (firstFrameAt < 0.0)
            firstFrameAt = now;
        lastShown = now;
        const double rate = done > 1 ? (done - 1) / std::max(now - firstFrameAt, 1e-9) : 0.0;
        char text[96];
        std::snprintf(text, sizeof text, "frames %lld of %lld encoded, %.0f a second", done, count,
                      rate);
        progress.show(text);
    }

    // A few frames of slack, so that neither side waits on the other's
    // every hiccup.
    static constexpr int slots = 4;
    std::vector<RgbImage> buffers;
    std::mutex mutex;
    std::condition_variable changed;
    long long ready = 0, written = -1;
    bool failed = false, abandoned = false;
    double lastShown = -1.0, firstFrameAt = -1.0;
};

// The two keyframes a frame is made of, loaded as the dive reaches them:
// at most two in memory.
class KeyframePair {
  public:
    KeyframePair(const KeyframeFolder &from, const Dive &of) : folder(from), dive(of) {}

    bool reach(int outerIndex, std::string &error) {
        if (outerIndex == outerLoaded)
            return true;
        if (outerIndex == outerLoaded - 1 && outerIndex > 0) {
            outer = std::move(inner);
        } else if (!load(outerIndex, outer, error)) {
            return false;
        }
        if (outerIndex > 0 && !load(outerIndex - 1, inner, error))
            return false;
        outerLoaded = outerIndex;
        return true;
    }
    const RgbImage &outerImage() const { return outer; }
    const RgbImage *innerImage() const { return outerLoaded > 0 ? &inner : nullptr; }

  private:
    bool load(int k, RgbImage &image, std::string &error) {
        return folder.load(k, dive.keyframeWidth(), dive.keyframeHeight(), image, error);
    }

    const KeyframeFolder &folder;
    const Dive &dive;
    RgbImage outer, inner;
    int outerLoaded = -1;
};

// Composes every frame of the dive on `threads` threads into the sink.
bool composeFrames(const Dive &dive, const KeyframeFolder &folder, FrameSink &sink, int threads,
                   Progress &progress, std::string &error) {
    const DivePlan &plan = dive.plan();
    const long long count = plan.frameCount();
    FrameHandoff handoff(dive.frameWidth(), dive.frameHeight());
    std::string writeError;
    bool written = false;
    std::thread writer([&] { written = handoff.writeAll(sink, count, progress, writeError); });
    KeyframePair keys(folder, dive);
    WorkerPool pool(threads);
    bool composed = true;
    for (long long i = 0; i < count && composed; ++i) {
        const FrameSpan span = plan.frame(std::min(i, plan.diveFrameCount() - 1));
        RgbImage *frame = handoff.forComposing(i);
        composed = frame && keys.reach(span.outer, error);
        if (!composed)
            break;
        pool.run([&](int worker) {
            const int rows = frame->height;
            composeFrame(keys.outerImage(), keys.innerImage(), span, *frame,
                         rows * worker / pool.size(), rows * (worker + 1) / pool.size());
        });
        handoff.composed(i);
    }
    if (!composed)
        handoff.abandon();
    writer.join();
    if (!written && error.empty())
        error = writeError;
    return composed && written;
}

std::unique_ptr<FrameSink> sinkFor(const RenderRequest &r) {
    if (!r.video.frames.empty())
        return std::make_unique<PngFramesSink>(r.video.frames);
    EncoderSettings settings;
    settings.width = r.width;
    settings.height = r.height;
    settings.framesPerSecond = r.video.framesPerSecond;
    settings.crf = r.video.crf;
    return std::make_unique<VideoFileSink>(r.video.video, settings);
}

int threadsFor(const RenderRequest &r) {
    if (r.threads > 0)
        return r.threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

int renderVideo(const RenderRequest &request) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    const VideoRequest &v = request.video;
    std::string error;
    Dive dive;
    if (!Dive::make(request, dive, error))
        return fail(progress, error, 2);
    if (!checkOutputs(v, error))
        return fail(progress, error);
    const bool temporary = v.keyframes.empty();
    const KeyframeFolder folder(temporary ? outputOf(v) + ".keyframes" : v.keyframes, temporary);
    if (!folder.prepare(error))
        return fail(progress, error);
    const int first = v.keyframesOnly ? v.firstKeyframe : 0;
    const int last =
        v.keyframesOnly && v.lastKeyframe >= 0 ? v.lastKeyframe : dive.keyframeCount() - 1;
    KeyframeTally tally;
    if (!renderKeyframes(dive, folder, first, last, request.threads, progress, tally, error))
        return fail(progress, error);
    const std::string keyframes = std::to_string(tally.rendered) + " keyframes rendered, " +
                                  std::to_string(tally.reused) + " reused (" +
                                  std::to_string(dive.keyframeWidth()) + " x " +
                                  std::to_string(dive.keyframeHeight()) + ")";
    if (v.keyframesOnly) {
        progress.clear();
        std::fprintf(stderr, "%s: keyframes %d to %d of 0 to %d in %s: %s in %.2f s\n", programName,
                     first, last, dive.keyframeCount() - 1, v.keyframes.c_str(), keyframes.c_str(),
                     progress.elapsedSeconds());
        return 0;
    }
    const std::unique_ptr<FrameSink> sink = sinkFor(request);
    if (!sink->open(error) ||
        !composeFrames(dive, folder, *sink, threadsFor(request), progress, error) ||
        !sink->finish(error))
        return fail(progress, error);
    folder.clean(dive.keyframeCount());
    progress.clear();
    const DivePlan &plan = dive.plan();
    std::fprintf(stderr, "%s: wrote %s (%lld frames, %d x %d at %g fps: %.1f s) in %.2f s; %s\n",
                 programName, outputOf(v).c_str(), plan.frameCount(), request.width, request.height,
                 v.framesPerSecond, plan.frameCount() / v.framesPerSecond,
                 progress.elapsedSeconds(), keyframes.c_str());
    return 0;
}
