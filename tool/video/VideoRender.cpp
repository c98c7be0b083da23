// A zoom video from request to file: keyframes rendered or reused, frames composed, encoded.
#include "tool/video/VideoRender.h"

#include "fractal/Engines.h"
#include "snapshot/OutputFile.h"
#include "tool/EnginePreparation.h"
#include "tool/RenderToFiles.h"
#include "tool/ViewText.h"
#include "tool/video/Dive.h"
#include "tool/video/FramePipeline.h"
#include "tool/video/FrameSinks.h"
#include "tool/video/KeyframeFolder.h"
#include "tool/video/TargetOrbits.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string minutesAndSeconds(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// The file or folder the frames go to, without a trailing separator.
std::string outputOf(const VideoRequest& v) {
    std::string out = !v.video.empty() ? v.video : v.frames;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\'))
        out.pop_back();
    return out;
}

// Whether the frames' folder is there or can be made where it is named.
bool checkFramesFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    const fs::path parent = fs::path(folder).parent_path();
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        error = "--frames: " + folder + " is a file, not a folder";
    else if (!fs::exists(folder, ec) && !parent.empty() && !fs::is_directory(parent, ec)) {
        error = missingFolderError(folder, folder);
        if (error.empty())
            error = "--frames: " + parent.string() + " is not a folder";
    }
    return error.empty();
}

// What can be told before any work: where the frames go, and ffmpeg.
bool checkOutputs(const VideoRequest& v, std::string& error) {
    if (!v.frames.empty())
        return checkFramesFolder(outputOf(v), error);
    if (v.video.empty())
        return true;
    std::error_code ec;
    const fs::path parent = fs::path(v.video).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        error = missingFolderError(v.video, v.video);
        if (error.empty())
            error = "--video: " + parent.string() + " is not a folder";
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

// The work of a view's own orbit, roughly: its iterations, each a few
// multiplications of its precision (Karatsuba's power).
double orbitWork(const RenderRequest& r) {
    return static_cast<double>(iterationLimitFor(r.view, r.grid())) *
           std::pow(static_cast<double>(referencePrecision(r.view, r.grid())), 1.6);
}

// Whether the target's orbits pay for themselves: always where the target
// is among the keyframes to render (it needs them anyway), otherwise where
// the deep keyframes' own orbits would cost more. A range of wide keyframes
// of a dive to 1e-20000 would otherwise wait minutes for an orbit of
// millions of iterations that none of them needs.
bool worthSharing(const Dive& dive, const std::vector<int>& keyframes) {
    double own = 0.0;
    for (int k : keyframes) {
        if (k == 0)
            return true;
        const RenderRequest r = dive.keyframe(k);
        if (r.deep())
            own += orbitWork(r);
    }
    return own > orbitWork(dive.keyframe(0));
}

// The keyframes first .. last that the folder does not hold yet. A damaged
// one is told on a line of its own and rendered again with them.
std::vector<int> missingKeyframes(const Dive& dive, const KeyframeFolder& folder, int first,
                                  int last, Progress& progress) {
    std::vector<int> missing;
    for (int k = first; k <= last; ++k) {
        std::string damage;
        const RenderRequest keyframe = dive.keyframe(k);
        if (folder.holds(k, keyframe, damage) &&
            (!keyframe.video.keyframesExr || folder.holdsExr(k, keyframe)))
            continue;
        if (!damage.empty()) {
            progress.clear();
            std::fprintf(stderr, "%s: %s; rendering it again\n", programName, damage.c_str());
        }
        missing.push_back(k);
    }
    return missing;
}

} // namespace

RenderRequest KeyframeJob::request(int k) const {
    RenderRequest r = dive.keyframe(k);
    r.output = folder.file(k);
    r.threads = threads;
    if (r.video.keyframesExr)
        r.exrBeside = folder.exrFile(k);
    return r;
}

bool KeyframeJob::orbitsFor(const RenderRequest& keyframe, TargetOrbits& target, Progress& progress,
                            SharedOrbits& out, std::string& error) const {
    out = nullptr;
    return !shareOrbits || !keyframe.deep() || target.get(progress, out, error);
}

KeyframeFolder keyframeFolderFor(const VideoRequest& v) {
    const bool temporary = v.keyframes.empty();
    return KeyframeFolder(temporary ? outputOf(v) + ".keyframes" : v.keyframes, temporary);
}

bool renderKeyframesInTurn(const KeyframeJob& job, Progress& progress, std::string& error) {
    // Time left is told by the iteration limits still to come: deeper
    // keyframes, with higher limits, take longer.
    double work = 0.0, done = 0.0;
    for (int k : job.missing)
        work += static_cast<double>(
            iterationLimitFor(job.dive.keyframe(k).view, job.dive.keyframe(k).grid()));
    TargetOrbits orbits(job.dive.keyframe(0));
    double spent = 0.0;
    for (std::size_t i = 0; i < job.missing.size(); ++i) {
        const RenderRequest request = job.request(job.missing[i]);
        SharedOrbits shared;
        if (!job.orbitsFor(request, orbits, progress, shared, error))
            return false;
        const double started = progress.elapsedSeconds();
        std::string label =
            "keyframe " + std::to_string(i + 1) + " of " + std::to_string(job.missing.size());
        if (done > 0.0)
            label += ", " + minutesAndSeconds(spent / done * (work - done)) + " left";
        progress.setLabel(label + ": ");
        if (!renderImageFiles(request, shared, progress, error))
            return false;
        spent += progress.elapsedSeconds() - started;
        done += static_cast<double>(iterationLimitFor(request.view, request.grid()));
    }
    progress.setLabel("");
    return true;
}

namespace {

std::unique_ptr<FrameSink> sinkFor(const RenderRequest& r) {
    if (!r.video.frames.empty())
        return std::make_unique<PngFramesSink>(r.video.frames);
    EncoderSettings settings;
    settings.width = r.width;
    settings.height = r.height;
    settings.framesPerSecond = r.video.framesPerSecond;
    settings.crf = r.video.crf;
    return std::make_unique<VideoFileSink>(r.video.video, settings);
}

int threadsFor(const RenderRequest& r) {
    if (r.threads > 0)
        return r.threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

namespace {

// Gradient cycles the colours may move through from the dive's start to
// its end: few enough that the hue drifts rather than cycles.
constexpr double diveCycles = 4.0;

// How much ln(count) grows from the dive's widest keyframe to its target,
// as the iteration limits do: counts grow with the limit that shows them.
double logGrowth(const Dive& dive) {
    const int last = dive.keyframeCount() - 1;
    if (last < 1)
        return 0.0;
    const RenderRequest deepest = dive.keyframe(0), widest = dive.keyframe(last);
    return std::log(static_cast<double>(iterationLimitFor(deepest.view, deepest.grid())) /
                    static_cast<double>(iterationLimitFor(widest.view, widest.grid())));
}

} // namespace

// A dive with an automatic density takes one for every keyframe: each
// keyframe resolving its own would shift the colours from one to the next.
// It is the target's, resolved once, or lower where that would take the
// colours through more than diveCycles along the dive in a logarithmic
// stretch, so that the hue drifts smoothly as the counts grow. This costs the target's preparation once more, before
// its keyframe shares it.
bool fixDiveDensity(Dive& dive, Progress& progress, std::string& error) {
    const RenderRequest target = dive.keyframe(0);
    const ColourStyle& style = target.view.style;
    if (!style.staged() || !style.automaticDensity())
        return true;
    PictureColours colours;
    if (!coloursFor(target.view, colours, error))
        return false;
    try {
        const std::unique_ptr<Engine> engine = engineFor(pictureOf(target), target.threads);
        if (!prepareEngine(*engine, target, progress, error))
            return false;
        resolveDensity(colours, *engine, target);
    } catch (const std::system_error& e) {
        error = std::string("cannot start the worker threads: ") + e.what();
        return false;
    }
    double density = colours.density();
    const double growth = logGrowth(dive);
    if (style.stretch == Stretch::logarithmic && growth > 0.0)
        density = std::min(density, diveCycles / growth);
    dive.fixDensity(density);
    return true;
}

int renderVideo(const RenderRequest& request, const KeyframeRenderer& renderKeyframes) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    const VideoRequest& v = request.video;
    std::string error;
    Dive dive;
    if (!Dive::make(request, dive, error))
        return progress.fail(error, 2);
    if (!checkOutputs(v, error) || !fixDiveDensity(dive, progress, error))
        return progress.fail(error);
    const KeyframeFolder folder = keyframeFolderFor(v);
    if (!folder.prepare(error))
        return progress.fail(error);
    const int first = v.keyframesOnly ? v.firstKeyframe : 0;
    const int last =
        v.keyframesOnly && v.lastKeyframe >= 0 ? v.lastKeyframe : dive.keyframeCount() - 1;
    KeyframeJob job{dive, folder, missingKeyframes(dive, folder, first, last, progress), false,
                    request.threads};
    job.shareOrbits = worthSharing(dive, job.missing);
    if (!renderKeyframes(job, progress, error))
        return progress.fail(error);
    const int rendered = static_cast<int>(job.missing.size());
    const std::string keyframes = std::to_string(rendered) + " keyframes rendered, " +
                                  std::to_string(last - first + 1 - rendered) + " reused (" +
                                  std::to_string(dive.keyframeWidth()) + " x " +
                                  std::to_string(dive.keyframeHeight()) + ")";
    if (v.keyframesOnly) {
        progress.clear();
        std::fprintf(stderr, "%s: keyframes %d to %d of 0 to %d in %s: %s in %.2f s\n", programName,
                     first, last, dive.keyframeCount() - 1, v.keyframes.c_str(), keyframes.c_str(),
                     progress.elapsedSeconds());
        return 0;
    }
    // On a terminal the keyframes' line stays, and the frames' follows it.
    if (progress.onTerminal()) {
        progress.clear();
        std::fprintf(stderr, "keyframes done: %s in %.1f s\n", keyframes.c_str(),
                     progress.elapsedSeconds());
    }
    const std::unique_ptr<FrameSink> sink = sinkFor(request);
    if (!sink->open(error) ||
        !composeFrames(dive, folder, *sink, threadsFor(request), progress, error) ||
        !sink->finish(error))
        return progress.fail(error);
    folder.clean(dive.keyframeCount());
    progress.clear();
    const DivePlan& plan = dive.plan();
    std::fprintf(stderr, "%s: wrote %s (%lld frames, %d x %d at %g fps: %.1f s) in %.2f s; %s\n",
                 programName, outputOf(v).c_str(), plan.frameCount(), request.width, request.height,
                 v.framesPerSecond, plan.frameCount() / v.framesPerSecond,
                 progress.elapsedSeconds(), keyframes.c_str());
    return 0;
}
