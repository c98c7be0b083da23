// The statistics panel: frame rate, last render time and current block size.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "display/StatsText.h"
#include "fractal/Toolkit.h"

void FractalViewer::drawStats() {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, 0.25f); // a quarter-opaque white box over the picture
    glVertex3f(0, 0, 1);
    glVertex3f(300, 0, 1);
    glVertex3f(300, 100, 1);
    glVertex3f(0, 100, 1);
    glEnd();
    glColor4f(0, 0, 0, 1);

    // Texturing stays off for the text too: bitmap glyphs are textured like
    // any fragment, at the texture coordinate the last quad left current. That
    // is a corner, where GL_CLAMP blends in the transparent border, and the
    // text would come out at a quarter of its strength.
    const StatsLines lines = formatStats(stats.framesPerSecond, stats.renderSeconds, scan.blockSize);
    // Baselines 13 pixels apart, the height of the font.
    drawText(20, 13, lines.text[0]);
    drawText(20, 26, lines.text[1]);
    drawText(20, 39, lines.text[2]);
    glEnable(GL_TEXTURE_2D);
}

void FractalViewer::drawText(int x, int y, const char* text) {
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (const char* c = text; *c; ++c)
        toolkitBitmapCharacter(static_cast<signed char>(*c));
}
