// The statistics panel: frame rate, last render time and current block size.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/StatsText.h"
#include "fractal/deep/DeepRender.h"
#include "fractal/WindowToolkit.h"

#include <string>

namespace {

// What the deep engine is doing, for the panel.
std::string deepActivity(DeepRender& deep, bool renderDone) {
    if (deep.failed())
        return deepStatusText(deep.status());
    if (deep.ready())
        return renderDone ? "done" : "texels";
    const long long limit = deep.request().maxIterations;
    switch (deep.stage()) {
    case 0:
        return "reference orbit " + std::to_string(deep.orbitIterations()) + " / " +
               std::to_string(limit);
    case 1:
        return "critical orbit " + std::to_string(deep.orbitIterations()) + " / " +
               std::to_string(limit);
    default: return "approximation table";
    }
}

} // namespace

void FractalViewer::drawStats() {
    // Three more lines below the switch, and a box tall enough for them.
    const int lineCount = deep ? 6 : 3;
    const float boxHeight = deep ? 100.0f + 3 * 13.0f : 100.0f;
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
        const std::string activity = deepActivity(*deepRender, scan.renderDone);
        deepLines = formatDeepStats(preciseScale(exact, renderGrid).log10Width,
                                    deepRender->request().maxIterations, activity.c_str());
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
