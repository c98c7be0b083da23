// The statistics panel: frame rate, last render time and current block size.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/StatsText.h"
#include "fractal/WindowToolkit.h"

#include <string>

namespace {

// What the engine is doing, for the panel.
std::string activity(Engine& engine, bool renderDone, long long limit) {
    const Preparation state = engine.preparation();
    if (state == Preparation::underWay) {
        const PreparationProgress p = engine.progress();
        const std::string stage = preparationStageName(p.stage);
        if (p.stage >= 2)
            return stage;
        return stage + " " + std::to_string(p.iterations) + " / " + std::to_string(limit);
    }
    if (state != Preparation::ready)
        return preparationText(state);
    return renderDone ? "done" : "texels";
}

} // namespace

int FractalViewer::panelHeight() const { return view.deep() ? 100 + 3 * 13 : 100; }

void FractalViewer::drawStats() {
    // Three more lines below the switch, and a box tall enough for them.
    const bool deep = view.deep();
    const int lineCount = deep ? 6 : 3;
    const float boxHeight = static_cast<float>(panelHeight());
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, 0.25f); // a quarter-opaque white box over the picture
    glVertex3f(0, 0, 1);
    glVertex3f(300, 0, 1);
    glVertex3f(300, boxHeight, 1);
    glVertex3f(0, boxHeight, 1);
    glEnd();
    glColor4f(0, 0, 0, 1);

    // Texturing stays off for the text too: bitmap glyphs are textured like
    // any fragment, at the texture coordinate the last quad left current. That
    // is a corner, where GL_CLAMP blends in the transparent border, and the
    // text would come out at a quarter of its strength.
    const StatsLines lines = formatStats(stats.framesPerSecond, stats.renderSeconds, scan.blockSize);
    StatsLines deepLines{};
    if (deep) {
        const std::string doing = activity(engine(), scan.renderDone, picture.maxIterations);
        deepLines = formatDeepStats(preciseScale(view.exact(), renderGrid).log10Width,
                                    picture.maxIterations, doing.c_str());
    }
    // Baselines 13 pixels apart, the height of the font.
    for (int k = 0; k < lineCount; ++k)
        drawText(20, 13 * (k + 1), k < 3 ? lines.text[k] : deepLines.text[k - 3]);
    glEnable(GL_TEXTURE_2D);
}

void FractalViewer::drawText(int x, int y, const char* text) {
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (const char* c = text; *c; ++c)
        toolkitBitmapCharacter(static_cast<signed char>(*c));
}
