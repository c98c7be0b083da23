// fractal-render-mpi: fractal-render across the ranks of an MPI job, writing the very same files.
#include "fractal/Engines.h"
#include "fractal/Palette.h"
#include "tool/EnginePreparation.h"
#include "tool/FindMinibrot.h"
#include "tool/Options.h"
#include "tool/ImageEncoding.h"
#include "tool/RenderToFiles.h"
#include "tool/ViewText.h"
#include "tool/cluster/ClusterKeyframes.h"
#include "tool/cluster/ClusterRows.h"
#include "tool/cluster/Messages.h"
#include "tool/video/VideoRender.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <system_error>

namespace {

// A video's keyframes go round the ranks; its frames are composed and
// encoded on rank 0 alone, as a single run would, once they are all in.
int videoOnRoot(const RenderRequest& request) {
    bool started = false;
    const KeyframeRenderer acrossRanks = [&](const KeyframeJob& job, Progress& progress,
                                             std::string& error) {
        started = cluster::agreeToStart(true);
        return renderKeyframesAcrossRanks(job, progress, error);
    };
    const int status = renderVideo(request, acrossRanks);
    if (!started)
        cluster::agreeToStart(false);
    return status;
}

// The engine the picture needs on this rank, prepared: each rank builds the
// reference of a deep view itself.
std::unique_ptr<Engine> preparedEngine(const RenderRequest& request, Progress& progress,
                                       std::string& error) {
    try {
        std::unique_ptr<Engine> engine =
            engineFor(pictureOf(request), threadsOrCores(request.threads));
        if (!prepareEngine(*engine, request, progress, error))
            return nullptr;
        return engine;
    } catch (const std::system_error& e) {
        error = std::string("cannot start the worker threads: ") + e.what();
        return nullptr;
    }
}

int renderOnRoot(const RenderRequest& request) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    PictureColours colours;
    std::string failure;
    if (!coloursFor(request.view, colours, failure))
        return progress.fail(failure);
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RowEvaluator> rows;
    bool started = false;
    int failedRank = 0; // rank 0 itself, unless a band's rank failed
    const RowsMaker acrossRanks = [&](IndexDump dump,
                                      std::string& why) -> std::unique_ptr<ImageRows> {
        started = cluster::agreeToStart(true);
        engine = preparedEngine(request, progress, why);
        if (!engine)
            return nullptr;
        resolveDensity(colours, *engine, request);
        rows = std::make_unique<RowEvaluator>(*engine, &colours, layoutFor(request));
        return std::make_unique<ClusterRows>(renderParams(request), layoutFor(request),
                                             request.width, request.height, *rows, dump, progress,
                                             failedRank);
    };
    std::string error;
    if (!writeImageFiles(request, colours, acrossRanks, error)) {
        if (!started) {
            cluster::agreeToStart(false);
            return progress.fail(error);
        }
        // The other ranks may be anywhere in their work: only ending them
        // all stops them.
        progress.fail(cluster::failureOf(failedRank, error));
        std::fflush(stderr);
        cluster::abortAll(1);
    }
    progress.clear();
    const int ranks = cluster::size(), threads = threadsOrCores(request.threads);
    std::fprintf(stderr, "%s: wrote %s (%d x %d) in %.2f s, %d rank%s of %d thread%s, %s\n",
                 programName, request.outputName().c_str(), request.width, request.height,
                 progress.elapsedSeconds(), ranks, ranks == 1 ? "" : "s", threads,
                 threads == 1 ? "" : "s", engine->description().c_str());
    return 0;
}

int work(const RenderRequest& request) {
    // When rank 0 refuses the run, it alone says why, with its status:
    // mpirun ends with the first status that is not 0.
    if (!cluster::agreeToStart(false))
        return 0;
    Progress silent(false);
    std::string error;
    const std::unique_ptr<Engine> engine = preparedEngine(request, silent, error);
    if (!engine) {
        cluster::sendFailure(error);
        return 1;
    }
    PictureColours colours;
    if (!coloursFor(request.view, colours, error)) {
        cluster::sendFailure(error);
        return 1;
    }
    resolveDensity(colours, *engine, request);
    RowEvaluator rows(*engine, &colours, layoutFor(request));
    runWorker(renderParams(request), request.width, layoutFor(request), rows);
    return 0;
}

int run(int argc, char** argv) {
    RenderRequest request;
    std::string error;
    const bool root = cluster::rank() == 0;
    const ParseOutcome outcome = parseOptions(argc, argv, request, error);
    // Every rank reads the command line, and its files, itself: a rank on
    // a node that does not see the --location file ends the run as surely
    // as a wrong option. The first rank that failed says why, once.
    const int failing =
        cluster::lowest(outcome == ParseOutcome::error ? cluster::rank() : cluster::size());
    if (failing < cluster::size()) {
        if (failing == cluster::rank() && root)
            std::fprintf(stderr, "%s: %s (see --help)\n", programName, error.c_str());
        else if (failing == cluster::rank())
            std::fprintf(stderr, "%s: %s\n", programName,
                         cluster::failureOf(failing, error).c_str());
        return 2;
    }
    if (outcome == ParseOutcome::help) {
        if (root)
            std::fputs(usageText(), stdout);
        return 0;
    }
    // A keyframe travels to rank 0 as one PNG in one message; its EXR would
    // need a second.
    if (request.video.keyframesExr) {
        if (root)
            std::fprintf(stderr,
                         "%s: --keyframes-exr is for fractal-render; across a cluster the "
                         "keyframes are PNG alone (see --help)\n",
                         programName);
        return 2;
    }
    // The others have nothing to add to a minibrot's search.
    if (request.findMinibrot)
        return root ? findMinibrotLocation(request) : 0;
    if (request.video.wanted()) {
        if (root)
            return videoOnRoot(request);
        return cluster::agreeToStart(false) ? runKeyframeWorker(request) : 0;
    }
    return root ? renderOnRoot(request) : work(request);
}

} // namespace

int main(int argc, char** argv) {
    cluster::start(argc, argv);
    const int status = run(argc, argv);
    cluster::finish();
    return status;
}
