// The line at the foot of the window and the help overlay, drawn over the picture like the panel.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/HelpText.h"
#include "fractal/WindowToolkit.h"

#include <algorithm>
#include <cstring>
#include <string>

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

} // namespace

void FractalViewer::drawMessage() {
    const bool searching = hunt.state() == MinibrotHunt::State::searching;
    const bool told = stats.clockSeconds < messageUntil;
    if (!searching && !told && !refinement.started())
        return;
    const std::string text = searching ? huntProgressText(hunt.progress())
                             : told    ? message
                                       : antialiasingText();
    const FrameSize window = toolkitWindowSize();
    const float width = static_cast<float>(glyphWidth * static_cast<int>(text.size()) + 40);
    const float top = static_cast<float>(window.height - 2 * lineHeight - 10);
    drawBox(0, top, width, static_cast<float>(2 * lineHeight + 10));
    // Texturing stays off for the text, as on the panel.
    drawText(20, static_cast<int>(top) + lineHeight + 5 + lineHeight / 2, text.c_str());
    glEnable(GL_TEXTURE_2D);
}

void FractalViewer::drawHelp() {
    std::size_t widest = 0;
    for (std::size_t k = 0; k < helpLineCount; ++k)
        widest = std::max(widest, std::strlen(helpLines[k].input));
    const int actionX = 20 + glyphWidth * static_cast<int>(widest + 2);
    std::size_t widestAction = 0;
    for (std::size_t k = 0; k < helpLineCount; ++k)
        widestAction = std::max(widestAction, std::strlen(helpLines[k].action));
    const int rows = static_cast<int>(helpLineCount) + 2;
    const float width = static_cast<float>(actionX + glyphWidth * static_cast<int>(widestAction) + 20);
    const float height = static_cast<float>(lineHeight * rows + 20);
    // At the right, below the statistics panel when it shows, so both read.
    const FrameSize window = toolkitWindowSize();
    const float left = std::max(0.0f, static_cast<float>(window.width) - width);
    const int top = showStats ? panelHeight() + 10 : 0;
    drawBox(left, static_cast<float>(top), width, height);
    const int x = static_cast<int>(left);
    drawText(x + 20, top + lineHeight + 10, "Controls (h or F1 closes)");
    for (std::size_t k = 0; k < helpLineCount; ++k) {
        const int y = top + lineHeight * (static_cast<int>(k) + 3) + 10;
        drawText(x + 20, y, helpLines[k].input);
        drawText(x + actionX, y, helpLines[k].action);
    }
    glEnable(GL_TEXTURE_2D);
}
