// The statistics panel: frame rate, last render time and current block size,
// then the same in words, the depth and the limit, and the deep engine's work.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/PanelDepth.h"
#include "display/StatsText.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>
#include <string>

namespace {

constexpr int lineHeight = 13; // the font's, and the distance between baselines
// The first box holds seven lines; a deep view's extra one makes it taller.
constexpr int boxLines = 7;
constexpr int boxHeight = 100;

// What the engine is doing, for the panel.
std::string activity(Engine& engine, bool renderDone, long long limit) {
    const Preparation state = engine.preparation();
    if (state == Preparation::underWay) {
        const PreparationProgress p = engine.progress();
        const std::string stage = preparationStageName(p.stage);
        // The table has no count to show; each orbit runs to the limit at most.
        if (p.stage >= 2 || limit <= 0)
            return stage;
        return stage + " " + std::to_string(std::min(p.iterations * 100 / limit, 100LL)) + "%";
    }
    if (state != Preparation::ready)
        return preparationText(state);
    return renderDone ? "done" : "drawing";
}

} // namespace

int FractalViewer::panelHeight() const {
    ViewFacts shape;
    shape.deepActivity = view.deep() ? "" : nullptr;
    const int lines = 3 + formatViewNotes(shape).count;
    return boxHeight + lineHeight * std::max(lines - boxLines, 0);
}

void FractalViewer::drawStats() {
    const float height = static_cast<float>(panelHeight());
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, 0.25f); // a quarter-opaque white box over the picture
    glVertex3f(0, 0, 1);
    glVertex3f(300, 0, 1);
    glVertex3f(300, height, 1);
    glVertex3f(0, height, 1);
    glEnd();
    glColor4f(0, 0, 0, 1);

    // Texturing stays off for the text too: bitmap glyphs are textured like
    // any fragment, at the texture coordinate the last quad left current. That
    // is a corner, where GL_CLAMP blends in the transparent border, and the
    // text would come out at a quarter of its strength.
    const StatsLines lines =
        formatStats(stats.framesPerSecond, stats.renderSeconds, scan.blockSize);
    ViewFacts facts;
    facts.renderSeconds = stats.renderSeconds;
    facts.blockSize = scan.blockSize;
    facts.log10Zoom = panelLog10Zoom(view, toolkitWindowSize());
    facts.iterations = picture.maxIterations();
    std::string doing;
    if (view.deep()) {
        doing = activity(engine(), scan.renderDone, picture.maxIterations());
        facts.deepActivity = doing.c_str();
    }
    const ViewNotes notes = formatViewNotes(facts);
    for (int k = 0; k < 3; ++k)
        drawText(20, lineHeight * (k + 1), lines.text[k]);
    for (int k = 0; k < notes.count; ++k)
        drawText(20, lineHeight * (k + 4), notes.text[k]);
    glEnable(GL_TEXTURE_2D);
}

void FractalViewer::drawText(int x, int y, const char* text) {
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (const char* c = text; *c; ++c)
        toolkitBitmapCharacter(static_cast<signed char>(*c));
}
