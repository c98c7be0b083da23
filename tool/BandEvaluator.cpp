// Evaluation of image rows into palette indexes, through the engine the picture needs.
#include "tool/BandEvaluator.h"

#include "fractal/Engines.h"
#include "fractal/plain/BatchEvaluator.h"

RowEvaluator::RowEvaluator(Engine& engine, const PictureColours* pictureColours, PixelLayout layout)
    : texels(engine), data(&engine), colours(pictureColours) {
    // The sampler needs both a linear layout and colours; a linear layout without colours falls
    // through to the compact path in evaluate().
    if (layout.linear && colours)
        sampler =
            std::make_unique<PixelSampler>(engine, engine, *colours, layout, engine.workers());
}

void RowEvaluator::evaluate(const EvalParams& params, int width, int firstRow, int rowCount,
                            int* indexes) {
    if (sampler) {
        sampler->evaluate(params, width, firstRow, rowCount, indexes);
        return;
    }
    // Clearing keeps the capacity, so later slices reuse the storage. With firstRow 6 and rowCount
    // 2, the runs start at column 0 of rows 6 and 7.
    runs.clear();
    for (int r = 0; r < rowCount; ++r)
        runs.push_back(TexelRun{0, firstRow + r, 1, width});
    // `data` is null after the one-argument constructor, which leaves only the plain texel path.
    if (colours && data)
        colours->evaluate(texels, *data, params, runs.data(), rowCount, indexes);
    else
        texels.evaluate(params, runs.data(), rowCount, indexes);
}

// Members initialise in declaration order: the resolved thread count feeds engineFor, and the row
// evaluator then keeps references to that engine.
BandEvaluator::BandEvaluator(const Picture& picture, int requested,
                             std::shared_ptr<const DeepReference> orbits,
                             const PictureColours* pictureColours, PixelLayout pixelLayout)
    : threads(threadsOrCores(requested)),
      aheadEngine(engineFor(picture, threads, std::move(orbits))),
      aheadSide(std::make_unique<RowEvaluator>(*aheadEngine, pictureColours, pixelLayout)) {}

BandEvaluator::~BandEvaluator() = default;
