// An engine's preparation for a render, with its progress on a terminal.
#include "tool/EnginePreparation.h"

#include "tool/ViewText.h"

namespace {

std::string mebibytes(std::size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); }

// The line is redrawn this often while the engine prepares.
constexpr double progressSeconds = 0.1;

void showPreparation(const Engine& engine, const Picture& picture, Progress& progress) {
    const PreparationProgress p = engine.progress();
    progress.preparing(preparationStageName(p.stage), p.iterations, picture.maxIterations());
}

} // namespace

bool prepareEngine(Engine& engine, const RenderRequest& r, Progress& progress, std::string& error) {
    const Picture picture = pictureOf(r);
    engine.prepare(picture);
    // A deep view's line shows at once, however short its build: the rows'
    // progress follows it.
    if (picture.deep)
        showPreparation(engine, picture, progress);
    while (!engine.awaitPreparation(progressSeconds))
        showPreparation(engine, picture, progress);
    progress.clear();
    const Preparation state = engine.preparation();
    if (state == Preparation::ready && engine.ready())
        return true;
    if (state == Preparation::tooLarge) {
        const std::size_t needed = deepBytesNeeded(deepRequestOf(picture));
        error =
            "the iteration limit " + std::to_string(picture.maxIterations()) + " needs " +
            mebibytes(needed) + " MiB for the reference orbits, " +
            (needed > DeepReference::defaultMemoryLimit
                 ? "more than the " + mebibytes(DeepReference::defaultMemoryLimit) + " MiB allowed"
                 : std::string("more than the memory at hand"));
        return false;
    }
    error = std::string("cannot prepare the deep view: ") + preparationText(state);
    return false;
}
