// The engines behind their one interface: each prepared engine gives its evaluator's own indexes, failures are reported, and preparations are kept or abandoned as the picture asks.
#include "fractal/Engines.h"

#include "fractal/View.h"
#include "tests/support/DeepViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every texel of a grid, a row at a time.
std::vector<TexelRun> wholeGrid(GridSize grid) {
    std::vector<TexelRun> runs;
    for (int row = 0; row < grid.rows; ++row)
        runs.push_back(TexelRun{0, row, 1, grid.columns});
    return runs;
}

std::vector<int> indexesOf(TexelEvaluator& evaluator, const EvalParams& params, GridSize grid) {
    const std::vector<TexelRun> runs = wholeGrid(grid);
    std::vector<int> indexes(static_cast<std::size_t>(grid.columns * grid.rows), -1);
    evaluator.evaluate(params, runs.data(), static_cast<int>(runs.size()), indexes.data());
    return indexes;
}

// A deep request as the engines are asked for it, coloured by `mode`.
Picture deepPicture(const DeepRequest& request, int mode) {
    Picture p;
    p.view = request.view;
    p.view.colourMode = mode;
    p.grid = request.grid;
    p.params.colourMode = mode;
    p.params.maxIterations = static_cast<int>(request.maxIterations);
    p.deep = true;
    return p;
}

Picture plainPicture(int mode) {
    View view;
    view.centerX = -0.7436;
    view.centerY = 0.1318;
    view.viewWidth = 0.01;
    view.colourMode = mode;
    const GridSize grid{48, 32};
    Picture p;
    p.params = evalParams(view, view.geometryIn(FrameSize{grid.columns, grid.rows}, grid));
    p.grid = grid;
    return p;
}

// Prepared through the interface, either engine gives what its own
// evaluator gives for the picture, and so does a sibling on another thread
// count, sharing the preparation.
TEST(Engines, APreparedEngineAndItsSiblingGiveTheEvaluatorsIndexes) {
    const Picture plain = plainPicture(3);
    const std::unique_ptr<Engine> plainEngine = engineFor(plain, 2);
    plainEngine->prepare(plain);
    ASSERT_TRUE(plainEngine->awaitPreparation(0.0));
    ASSERT_TRUE(plainEngine->ready());
    EXPECT_FALSE(plainEngine->slowTexels());
    BatchEvaluator batch(1);
    EXPECT_EQ(indexesOf(*plainEngine, plain.params, plain.grid),
              indexesOf(batch, plain.params, plain.grid));

    const DeepRequest request = misiurewiczSpirals();
    const Picture deep = deepPicture(request, 5);
    const std::unique_ptr<Engine> deepEngine = engineFor(deep, 2);
    deepEngine->prepare(deep);
    ASSERT_TRUE(deepEngine->awaitPreparation(120.0));
    ASSERT_EQ(deepEngine->preparation(), Preparation::ready);
    ASSERT_TRUE(deepEngine->ready());
    EXPECT_TRUE(deepEngine->slowTexels());
    std::shared_ptr<const DeepReference> reference;
    ASSERT_EQ(DeepReference::build(request, reference), Preparation::ready);
    DeepEvaluator evaluator(1);
    evaluator.use(reference);
    const std::vector<int> expected = indexesOf(evaluator, deep.params, deep.grid);
    EXPECT_EQ(indexesOf(*deepEngine, deep.params, deep.grid), expected);
    const std::unique_ptr<Engine> sibling = deepEngine->sibling(1);
    ASSERT_TRUE(sibling->ready());
    EXPECT_EQ(indexesOf(*sibling, deep.params, deep.grid), expected);
}

// A view beyond the deep engine's depth ends its preparation with the
// reason, and the engine never claims to be ready.
TEST(Engines, AFailedPreparationSaysWhyAndIsNeverReady) {
    DeepRequest request = misiurewiczSpirals();
    request.view.viewWidth = "1e-100001";
    DeepEngine engine(1);
    engine.prepare(deepPicture(request, 5));
    ASSERT_TRUE(engine.awaitPreparation(60.0));
    EXPECT_EQ(engine.preparation(), Preparation::tooDeep);
    EXPECT_FALSE(engine.ready());
}

// A new colouring keeps the reference prepared, ready at once; a picture
// that needs another reference starts anew; the viewer's pair abandons the
// deep preparation when a plain picture comes.
TEST(Engines, PreparationsAreKeptForTheColouringAndAbandonedForAnotherView) {
    const DeepRequest request = misiurewiczSpirals();
    Engines engines;
    Engine& deep = engines.prepare(deepPicture(request, 5));
    EXPECT_EQ(&engines.current(), &deep);
    ASSERT_TRUE(deep.awaitPreparation(120.0));
    ASSERT_TRUE(deep.ready());
    EXPECT_EQ(&engines.prepare(deepPicture(request, 3)), &deep);
    // The request kept is the first one, coloured by mode 5.
    const DeepEngine& deepEngine = static_cast<const DeepEngine&>(deep);
    EXPECT_EQ(deepEngine.request().view.colourMode, 5);
    EXPECT_TRUE(deep.ready());

    DeepRequest moved = request;
    moved.view.centerY = "0.5";
    engines.prepare(deepPicture(moved, 3));
    EXPECT_EQ(deepEngine.request().view.centerY, "0.5");
    ASSERT_TRUE(deep.awaitPreparation(120.0));
    EXPECT_TRUE(deep.ready());

    Engine& plain = engines.prepare(plainPicture(5));
    EXPECT_EQ(&engines.current(), &plain);
    EXPECT_NE(&plain, &deep);
    EXPECT_TRUE(plain.ready());
    EXPECT_EQ(deep.preparation(), Preparation::cancelled);
    EXPECT_FALSE(deep.ready());
}

} // namespace
