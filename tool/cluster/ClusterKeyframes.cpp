// A zoom video's keyframes across the ranks of a cluster.
#include "tool/cluster/ClusterKeyframes.h"

#include "snapshot/OutputFile.h"
#include "tool/cluster/Messages.h"
#include "tool/video/Dive.h"

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// How long rank 0's own thread waits for a message before it looks at its
// own keyframe again: as long as a look for a message may sleep.
constexpr double gatherSeconds = 0.002;

// Keyframe k's PNG, byte for byte the file a single run writes, in memory:
// only rank 0 writes files, and it alone may stage them.
bool keyframeBytes(const KeyframeJob& job, int k, TargetOrbits& orbits,
                   std::vector<unsigned char>& bytes, std::string& error) {
    Progress silent(false);
    const RenderRequest request = job.request(k);
    SharedOrbits shared;
    if (!job.orbitsFor(request, orbits, silent, shared, error))
        return false;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* png = open_memstream(&buffer, &size);
    if (!png) {
        error = "cannot hold keyframe " + std::to_string(k) + " in memory";
        return false;
    }
    bool rendered = false;
    try {
        rendered = renderImageTo(png, request, shared, silent, error);
    } catch (const std::exception& e) {
        error = std::string("render failed: ") + e.what();
    }
    std::fclose(png);
    // One message carries it, and MPI counts a message's bytes in an int.
    constexpr size_t largestMessage = INT_MAX - sizeof(int);
    if (rendered && size > largestMessage) {
        error = "keyframe " + std::to_string(k) +
                " is over 2 GB as a PNG, too large to send to rank 0: use a smaller frame size";
        rendered = false;
    }
    if (rendered)
        bytes.assign(buffer, buffer + size);
    std::free(buffer);
    return rendered;
}

bool writeKeyframe(const KeyframeJob& job, int k, const std::vector<unsigned char>& bytes,
                   std::string& error) {
    OutputFile file(job.folder.file(k));
    if (!file.open() || std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size() ||
        !file.commit()) {
        error = file.error().empty() ? "cannot write " + job.folder.file(k) : file.error();
        return false;
    }
    return true;
}

// Rank 0's keyframes: the ones not yet handed out, and its own thread's.
class Dispatcher {
public:
    Dispatcher(const KeyframeJob& keyframes, Progress& bar)
        : job(keyframes), progress(bar), queue(keyframes.missing.begin(), keyframes.missing.end()),
          orbits(keyframes.dive.keyframe(0)) {}

    void run() {
        try {
            localThread = std::thread([this] { renderLocally(); });
        } catch (const std::system_error& e) {
            fail(0, std::string("cannot start the render: ") + e.what());
        }
        const int ranks = cluster::size();
        while (written < job.missing.size() || released < ranks - 1) {
            takeLocal();
            int from = 0, piece = -1;
            std::string why;
            if (cluster::receiveFailure(from, why))
                fail(from, why);
            std::vector<unsigned char> bytes;
            if (!cluster::receiveFinishedFile(gatherSeconds, from, piece, bytes))
                continue;
            if (piece >= 0)
                write(piece, bytes);
            const int next = take();
            released += next < 0;
            cluster::sendBand(from, next < 0 ? Band{} : Band{next, 1});
        }
        localThread.join();
    }

private:
    // The next keyframe to render, or -1 once all are out.
    int take() {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty())
            return -1;
        const int k = queue.front();
        queue.pop_front();
        return k;
    }

    void renderLocally() {
        for (int k = take(); k >= 0; k = take()) {
            std::vector<unsigned char> bytes;
            std::string why;
            const bool rendered = keyframeBytes(job, k, orbits, bytes, why);
            std::unique_lock<std::mutex> lock(mutex);
            localPiece = k;
            localBytes = std::move(bytes);
            localFailure = rendered ? "" : why.empty() ? "render failed" : why;
            // The files are written by the main thread alone.
            changed.wait(lock, [this] { return localPiece < 0; });
        }
    }

    void takeLocal() {
        std::unique_lock<std::mutex> lock(mutex);
        if (localPiece < 0)
            return;
        if (!localFailure.empty())
            fail(0, localFailure);
        const int k = localPiece;
        const std::vector<unsigned char> bytes = std::move(localBytes);
        localPiece = -1;
        lock.unlock();
        changed.notify_all();
        write(k, bytes);
    }

    void write(int k, const std::vector<unsigned char>& bytes) {
        std::string why;
        if (!writeKeyframe(job, k, bytes, why))
            fail(0, why);
        ++written;
        progress.update(static_cast<long long>(written),
                        static_cast<long long>(job.missing.size()));
    }

    // Every rank ends, here and now: the others may be anywhere in a
    // keyframe. The files written stay for the next run.
    [[noreturn]] void fail(int rank, const std::string& why) {
        progress.fail(cluster::failureOf(rank, why));
        std::fflush(stderr);
        cluster::abortAll(1);
    }

    const KeyframeJob& job;
    Progress& progress;
    size_t written = 0;
    int released = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> queue;
    TargetOrbits orbits; // rank 0's own thread's
    int localPiece = -1; // rendered by rank 0's own thread, not yet written
    std::vector<unsigned char> localBytes;
    std::string localFailure;
    std::thread localThread;
};

} // namespace

bool renderKeyframesAcrossRanks(const KeyframeJob& job, Progress& progress, std::string&) {
    cluster::fromRoot(job.shareOrbits ? 1 : 0);
    progress.setLabel("keyframes on " + std::to_string(cluster::size()) + " ranks: ");
    Dispatcher(job, progress).run();
    progress.setLabel("");
    return true;
}

int runKeyframeWorker(const RenderRequest& request) {
    const bool share = cluster::fromRoot(0) != 0;
    Dive dive;
    std::string error;
    // Rank 0 made the same dive from the same command line before it
    // agreed to start.
    Progress silent(false);
    if (!Dive::make(request, dive, error) || !fixDiveDensity(dive, silent, error)) {
        cluster::sendFailure(error);
        return 1;
    }
    const KeyframeFolder folder = keyframeFolderFor(request.video);
    const KeyframeJob job{dive, folder, {}, share, request.threads};
    TargetOrbits orbits(dive.keyframe(0));
    cluster::sendFinishedFile(-1, {});
    for (;;) {
        const Band piece = cluster::receiveBand();
        if (piece.rowCount == 0)
            return 0;
        std::vector<unsigned char> bytes;
        if (!keyframeBytes(job, piece.firstRow, orbits, bytes, error)) {
            cluster::sendFailure(error);
            return 1;
        }
        cluster::sendFinishedFile(piece.firstRow, bytes);
    }
}
