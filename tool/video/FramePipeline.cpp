// A zoom video's frames composed on every core and handed to their sink in order.
#include "tool/video/FramePipeline.h"

#include "fractal/engine/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Frames handed from the composing threads to the sink's thread through a
// ring of a few buffers, so that frames are composed while others are
// written.
class FrameHandoff {
public:
    FrameHandoff(int width, int height) : buffers(slots, Image(width, height, PixelFormat::rgb8)) {}

    // The buffer to compose frame `i` into, once the writer is through with it.
    Image* forComposing(long long i) {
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
    bool writeAll(FrameSink& sink, long long count, Progress& progress, std::string& error) {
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
    void showFrames(Progress& progress, long long done, long long count) {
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
    std::vector<Image> buffers;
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
    KeyframePair(const KeyframeFolder& from, const Dive& of) : folder(from), dive(of) {}

    bool reach(int outerIndex, std::string& error) {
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
    const Image& outerImage() const { return outer; }
    const Image* innerImage() const { return outerLoaded > 0 ? &inner : nullptr; }

private:
    bool load(int k, Image& image, std::string& error) {
        return folder.load(k, dive.keyframeWidth(), dive.keyframeHeight(), image, error);
    }

    const KeyframeFolder& folder;
    const Dive& dive;
    Image outer, inner;
    int outerLoaded = -1;
};

} // namespace

bool composeFrames(const Dive& dive, const KeyframeFolder& folder, FrameSink& sink, int threads,
                   Progress& progress, std::string& error) {
    const DivePlan& plan = dive.plan();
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
        Image* frame = handoff.forComposing(i);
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
