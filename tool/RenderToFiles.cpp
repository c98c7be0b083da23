// One render from request to finished files.
#include "tool/RenderToFiles.h"

#include "fractal/Palette.h"
#include "snapshot/OutputFile.h"
#include "fractal/AutoDensity.h"
#include "tool/BandPipeline.h"
#include "tool/EnginePreparation.h"
#include "tool/ImageEncoding.h"
#include "tool/ViewText.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace {

// The PNG's Title is the file's own name, as a snapshot's is. An image on
// standard output has no name of its own and takes the default one, the
// name it would most likely be saved under.
std::string titleFor(const RenderRequest& request) {
    if (request.output == standardOutputName)
        return RenderRequest().output;
    const std::string& path = request.output;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The image and, if asked for, the index dump.
struct Outputs {
    OutputFile png;
    OutputFile indexes;
    OutputFile exr; // beside the PNG
    bool dumping, exrBeside;

    explicit Outputs(const RenderRequest& request)
        : png(request.output == standardOutputName ? OutputFile::standardOutput()
                                                   : OutputFile(request.output)),
          indexes(request.indexesPath), exr(request.exrBeside),
          dumping(!request.indexesPath.empty()), exrBeside(!request.exrBeside.empty()) {}

    bool open(std::string& error) {
        if (!png.open())
            return report(png, error);
        if (dumping && !indexes.open())
            return report(indexes, error);
        return !exrBeside || exr.open() || report(exr, error);
    }

    // All are finished before any is put in place, so that a late failure
    // of one leaves none; the PNG goes last, as the image is what a script
    // waits for.
    bool commit(std::string& error) {
        if ((dumping && !indexes.close()) || (exrBeside && !exr.close()))
            return report(dumping && !indexes.error().empty() ? indexes : exr, error);
        if (!png.close())
            return report(png, error);
        if (dumping && !indexes.commit())
            return report(indexes, error);
        if (exrBeside && !exr.commit())
            return report(exr, error);
        return png.commit() || report(png, error);
    }

    static bool report(const OutputFile& file, std::string& error) {
        error = file.error();
        return false;
    }
};

// Encodes the whole image from its rows into the opened file (and the EXR
// beside it, if any).
bool encode(const RenderRequest& request, std::FILE* out, ImageRows& rows,
            const PictureColours& colours, std::string& error, std::FILE* exr = nullptr) {
    return encodeImage(request, out, rows, colours, titleFor(request), viewCommand(request), error,
                       exr);
}

// The engine the view needs, prepared (below the switch, its reference
// built, or its tables from shared orbits).
bool startEvaluator(const RenderRequest& request, const SharedOrbits& orbits, Progress& progress,
                    PictureColours& colours, std::unique_ptr<BandEvaluator>& evaluator,
                    std::string& error) {
    try {
        evaluator = std::make_unique<BandEvaluator>(pictureOf(request), request.threads, orbits,
                                                    &colours, layoutFor(request));
        if (!prepareEngine(evaluator->engine(), request, progress, error))
            return false;
        resolveDensity(colours, evaluator->engine(), request);
        return true;
    } catch (const std::system_error& e) {
        error = std::string("cannot start the worker threads: ") + e.what();
        return false;
    }
}

} // namespace

bool coloursFor(const PreciseView& view, PictureColours& colours, std::string& error) {
    if (!view.style.staged()) {
        colours.usePalette(view.paletteIndex);
        return true;
    }
    return colours.useStyle(view.style, error);
}

void resolveDensity(PictureColours& colours, TexelDataEvaluator& engine,
                    const RenderRequest& request) {
    const int n = request.supersample;
    std::vector<TexelRun> lattice = densityLattice(GridSize{request.width, request.height});
    for (TexelRun& run : lattice)
        run = TexelRun{run.column * n + n / 2, run.row * n + n / 2, run.step * n, run.count};
    if (colours.staged() && colours.style().automaticDensity())
        colours.resolveDensity(latticeData(engine, renderParams(request), lattice));
}

bool writeImageFiles(const RenderRequest& request, const PictureColours& colours,
                     const RowsMaker& makeRows, std::string& error) {
    Outputs outputs(request);
    if (!outputs.open(error))
        return false;
    std::unique_ptr<ImageRows> rows =
        makeRows(IndexDump{outputs.indexes.stream(), request.indexesPath}, error);
    return rows &&
           encode(request, outputs.png.stream(), *rows, colours, error,
                  outputs.exrBeside ? outputs.exr.stream() : nullptr) &&
           outputs.commit(error);
}

namespace {

// The rows of `request` from this process's threads, once its outputs are
// open; `evaluator` keeps them.
RowsMaker pipelineFor(const RenderRequest& request, const SharedOrbits& orbits, Progress& progress,
                      PictureColours& colours, std::unique_ptr<BandEvaluator>& evaluator) {
    return [&](IndexDump dump, std::string& why) -> std::unique_ptr<ImageRows> {
        if (!startEvaluator(request, orbits, progress, colours, evaluator, why))
            return nullptr;
        return std::make_unique<BandPipeline>(renderParams(request), layoutFor(request),
                                              request.width, request.height, *evaluator, dump,
                                              progress);
    };
}

} // namespace

bool renderImageFiles(const RenderRequest& request, const SharedOrbits& orbits, Progress& progress,
                      std::string& error, std::string* engineName) {
    std::unique_ptr<BandEvaluator> evaluator;
    PictureColours colours;
    if (!coloursFor(request.view, colours, error))
        return false;
    if (!writeImageFiles(request, colours,
                         pipelineFor(request, orbits, progress, colours, evaluator), error))
        return false;
    if (engineName)
        *engineName =
            std::to_string(evaluator->threadCount()) + " threads, " + evaluator->engineName();
    return true;
}

bool renderImageTo(std::FILE* png, const RenderRequest& request, const SharedOrbits& orbits,
                   Progress& progress, std::string& error) {
    std::unique_ptr<BandEvaluator> evaluator;
    PictureColours colours;
    if (!coloursFor(request.view, colours, error))
        return false;
    const std::unique_ptr<ImageRows> rows =
        pipelineFor(request, orbits, progress, colours, evaluator)(IndexDump{}, error);
    return rows && encode(request, png, *rows, colours, error);
}

int renderToFiles(const RenderRequest& request) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    std::string error, engine;
    if (!renderImageFiles(request, nullptr, progress, error, &engine))
        return progress.fail(error);
    progress.clear();
    std::fprintf(stderr, "%s: wrote %s (%d x %d) in %.2f s, %s\n", programName,
                 request.outputName().c_str(), request.width, request.height,
                 progress.elapsedSeconds(), engine.c_str());
    return 0;
}
