// One render from request to finished files.
#include "tool/RenderJob.h"

#include "fractal/Palette.h"
#include "snapshot/PngWriter.h"
#include "tool/BandPipeline.h"
#include "tool/RenderView.h"
#include "tool/StagedFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

const char* const programName = "fractal-render";

// The progress line goes first so that the message starts on an empty line. The 1 returned is what
// runRenderJob passes on as its own result, so each failure there ends in a single return.
int fail(Progress& progress, const std::string& message) {
    progress.clear();
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return 1;
}

// The PNG's Title is the file's own name, as a snapshot's is.
std::string baseName(const std::string& path) {
    // "out/a.png" gives "a.png"; a path without a slash is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cast is unchecked: `context` must be the BandPipeline that render() puts in its
// RgbRowSource.
const unsigned char* pipelineRow(void* context, int row) {
    return static_cast<BandPipeline*>(context)->row(row);
}

// Keeps libpng's last complaint for our own one-line message.
void keepMessage(void* context, const char* message) {
    *static_cast<std::string*>(context) = message;
}

// The result of fclose is dropped here, which suits early returns only; runRenderJob closes a
// finished dump itself to see whether it failed.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Why the PNG could not be written, from whichever part gave up.
std::string pngFailure(const BandPipeline& pipeline, const std::string& libpngMessage,
                       int writeErrno, const std::string& output) {
    // The pipeline's own error wins, as libpng's complaint may be no more than a consequence of a
    // row that never came.
    if (!pipeline.error().empty())
        return pipeline.error();
    std::string why = libpngMessage;
    // With the message "Write Error" and errno ENOSPC the reason reads "Write Error (No space left
    // on device)"; with neither, the line ends after the output name.
    if (writeErrno != 0) {
        const std::string system = std::strerror(writeErrno);
        why = why.empty() ? system : why + " (" + system + ")";
    }
    return "cannot write " + output + (why.empty() ? "" : ": " + why);
}

// The temporaries for the image and, if asked for, the index dump.
bool stageOutputs(const RenderRequest& request, StagedFile& png, StagedFile& indexes,
                  FilePtr& dumpFile, std::string& error) {
    if (!png.create(error))
        return false;
    // `dumpFile` stays null here, which the later steps take as no dump.
    if (request.indexesPath.empty())
        return true;
    if (!indexes.create(error))
        return false;
    dumpFile.reset(std::fopen(indexes.temporaryPath().c_str(), "wb"));
    if (!dumpFile)
        error = "cannot write " + request.indexesPath + ": " + std::strerror(errno);
    return dumpFile != nullptr;
}

// Evaluates, colours and encodes the whole image into the staged files.
bool render(const RenderRequest& request, const StagedFile& png, std::FILE* dumpFile,
            BandEvaluator& evaluator, Progress& progress, std::string& error) {
    PaletteEntry palette[paletteSize] = {};
    generatePalette(request.paletteIndex, palette);
    BandPipeline pipeline(renderParams(request), palette, request.width, request.height,
                          evaluator, IndexDump{dumpFile, request.indexesPath}, progress);
    if (!pipeline.allocate()) {
        error = pipeline.error();
        return false;
    }
    // A named string, since the pointer from c_str() must stay valid until writeRgbPng returns.
    const std::string view = viewCommand(request);
    const PngTextEntry viewText{"View", view.c_str()};
    std::string libpngMessage;
    const PngMessageSink sink{keepMessage, &libpngMessage};
    const RgbRowSource source{request.width, request.height, pipelineRow, &pipeline};
    // Zeroed so that a value left by an earlier call isn't reported as this write's cause;
    // pngFailure reads 0 as no system error.
    errno = 0;
    if (writeRgbPng(png.temporaryPath().c_str(), baseName(request.output).c_str(), source,
                    &viewText, 1, &sink))
        return true;
    error = pngFailure(pipeline, libpngMessage, errno, request.output);
    return false;
}

} // namespace

// Outputs are staged before the threads start, so a path that can't be staged fails before any
// rendering. Both commits come after the whole image is encoded and the dump closed.
int runRenderJob(const RenderRequest& request) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    std::string error;
    StagedFile png(request.output);
    StagedFile indexes(request.indexesPath);
    // Declared after `indexes`, so on an early return the stream is closed before its StagedFile
    // is destroyed.
    FilePtr dumpFile;
    if (!stageOutputs(request, png, indexes, dumpFile, error))
        return fail(progress, error);

    std::unique_ptr<BandEvaluator> evaluator;
    try {
        evaluator = std::make_unique<BandEvaluator>(request.threads);
    } catch (const std::system_error& e) {
        return fail(progress, std::string("cannot start the worker threads: ") + e.what());
    }
    if (!render(request, png, dumpFile.get(), *evaluator, progress, error))
        return fail(progress, error);
    // Buffered data may reach the disk only at fclose, so a full disk can first show here, and the
    // check must precede the commit. release() keeps the deleter from closing the stream a second
    // time.
    if (dumpFile && std::fclose(dumpFile.release()) != 0)
        return fail(progress, "cannot write " + request.indexesPath + ": " + std::strerror(errno));
    // The dump first: the image is what a script waits for.
    if ((!request.indexesPath.empty() && !indexes.commit(error)) || !png.commit(error))
        return fail(progress, error);

    progress.clear();
    std::fprintf(stderr, "%s: wrote %s (%d x %d) in %.2f s, %d threads, %s\n", programName,
                 request.output.c_str(), request.width, request.height,
                 progress.elapsedSeconds(), evaluator->threadCount(),
                 evaluator->instructionSetName());
    return 0;
}
