// The line at the foot of the window and the help overlay, drawn over the picture like the panel.
#include "fractal/FractalViewer.h"

#include "display/FootLineLayout.h"
#include "display/GL.h"
#include "display/HelpLayout.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The glyphs' size in the toolkit's font.
constexpr int glyphWidth = 8;
constexpr int lineHeight = 13;

// A white box, then black for text. Three-quarters opaque: lines of text
// longer than the panel's must stay readable over any picture.
void drawBox(float x, float y, float w, float h) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, 0.75f);
    glVertex3f(x, y, 1);
    glVertex3f(x + w, y, 1);
    glVertex3f(x + w, y + h, 1);
    glVertex3f(x, y + h, 1);
    glEnd();
    glColor4f(0, 0, 0, 1);
}

// A preparation this short passes unnoticed; its line would only flicker.
constexpr double quietPreparationSeconds = 0.25;

// While a deep view's reference is computed nothing new can be drawn: the
// window shows the last picture, a stand-in or nothing at all. A view that
// cannot be prepared stays black, and the line says why for as long.
std::string preparationNews(Engine& engine, long long limit, double seconds) {
    const Preparation state = engine.preparation();
    if (state == Preparation::ready || state == Preparation::cancelled)
        return std::string();
    if (state != Preparation::underWay)
        return std::string("cannot draw this view: ") + preparationText(state);
    if (seconds < quietPreparationSeconds)
        return std::string();
    const PreparationProgress p = engine.progress();
    std::string text = std::string("computing the ") + preparationStageName(p.stage);
    // The table has no count to show; each orbit runs to the limit at most.
    if (p.stage < 2 && limit > 0)
        text += ", " + std::to_string(std::min(p.iterations * 100 / limit, 100LL)) + "%";
    return text;
}

} // namespace

std::string FractalViewer::footLine() {
    if (hunt.state() == MinibrotHunt::State::searching)
        return huntProgressText(hunt.progress());
    if (stats.clockSeconds < messageUntil)
        return message;
    const std::string preparing =
        preparationNews(engine(), picture.maxIterations(), stats.clockSeconds - stats.renderStart);
    if (!preparing.empty())
        return preparing;
    return refinement.started() ? antialiasingText() : std::string();
}

void FractalViewer::drawMessage() {
    if (footLineHidden)
        return;
    const std::string text = footLine();
    if (text.empty())
        return;
    const FrameSize window = toolkitWindowSize();
    // A text too wide for the window takes the box's second line: the box
    // stays as high, so that the help above it keeps its room.
    const std::vector<std::string> lines = fitFootLine(text, (window.width - 40) / glyphWidth, 2);
    std::size_t widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, line.size());
    const float width = static_cast<float>(glyphWidth * static_cast<int>(widest) + 40);
    const int top = window.height - 2 * lineHeight - 10;
    drawBox(0, static_cast<float>(top), width, static_cast<float>(2 * lineHeight + 10));
    // Texturing stays off for the text, as on the panel. One line sits in
    // the middle of the box, two fill it.
    if (lines.size() == 1) {
        drawText(20, top + lineHeight + 5 + lineHeight / 2, lines[0].c_str());
    } else {
        drawText(20, top + 15, lines[0].c_str());
        drawText(20, top + 15 + lineHeight, lines[1].c_str());
    }
    glEnable(GL_TEXTURE_2D);
}

void FractalViewer::drawHelp() {
    const FrameSize window = toolkitWindowSize();
    // Below the statistics panel when it shows, and above the line at the
    // foot of the window, which a key pressed with the help open shows: all
    // three read at once.
    const int footHeight = 2 * lineHeight + 10;
    const HelpBox box =
        placeHelp(window.width, showStats ? panelHeight() : 0, window.height - footHeight);
    if (box.page.lines.empty())
        return;
    drawBox(static_cast<float>(box.left), static_cast<float>(box.top),
            static_cast<float>(box.width), static_cast<float>(box.height));
    for (const PlacedLine& line : box.page.lines)
        drawText(box.textLeft + helpGlyphWidth * line.column,
                 box.textTop + helpLineHeight * line.row + helpBaseline, line.text.c_str());
    glEnable(GL_TEXTURE_2D);
}
