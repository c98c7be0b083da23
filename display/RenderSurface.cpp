// RenderSurface: pixel buffer, texture, and the quad that shows it.
#include "display/RenderSurface.h"

#include "display/GL.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Needs a current GL context, as the texture is made here. Any format other than GL_RGB is stored
// as four bytes a texel, and the later uploads then name it GL_RGBA.
RenderSurface::RenderSurface(int texelsWide, int texelsHigh, unsigned int format)
    : width(texelsWide), height(texelsHigh) {
    bitsPerPixel = format == GL_RGB ? 24 : 32;
    // Rows carry no padding, while uploads run at 4-byte unpack alignment, so a 24-bit width must
    // keep this a multiple of 4: 800 texels give 2400 bytes, but 802 give 2406 and GL would step
    // 2408.
    rowBytes = (bitsPerPixel / 8) * width;
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        // Nothing sensible can be shown without the image; stop rather than
        // write through a null pointer later.
        std::abort();
    }
    std::memset(pixels, 0, bytes);
    setMotion(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With GL_CLAMP and linear filtering the border takes part in the
    // filtering of the outermost texels.
    const GLfloat border[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Allocates the texture's storage at its full size; later uploads only replace texels within
    // it.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
}

RenderSurface::~RenderSurface() {
    glDeleteTextures(1, &texture);
    std::free(pixels);
}

// Keeps each value as a start and a difference, so that progress 0 gives the start and 1 the end.
void RenderSurface::setMotion(float sX, float eX, float sY, float eY, float sW, float eW, float sH,
                              float eH, float sA, float eA) {
    startX = sX;
    deltaX = eX - sX;
    startY = sY;
    deltaY = eY - sY;
    startW = sW;
    deltaW = eW - sW;
    startH = sH;
    deltaH = eH - sH;
    startAlpha = sA;
    deltaAlpha = eA - sA;
}

void RenderSurface::setMotion(const Motion& m) {
    setMotion(m.startX, m.endX, m.startY, m.endY, m.startW, m.endW, m.startH, m.endH, m.startAlpha,
              m.endAlpha);
}

// Under GL_MODULATE the white colour leaves the texels' own colours unchanged, and `alpha` scales
// their opacity.
void RenderSurface::drawQuad(float x, float y, float w, float h, float alpha) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, alpha);
    // Texture row 0 (t = 0) goes to the top edge: the overlay's y grows downward.
    glTexCoord2f(0, 0);
    glVertex3f(x, y, 1);
    glTexCoord2f(1, 0);
    glVertex3f(x + w, y, 1);
    glTexCoord2f(1, 1);
    glVertex3f(x + w, y + h, 1);
    glTexCoord2f(0, 1);
    glVertex3f(x, y + h, 1);
    glEnd();
}

// `s` moves and sizes the quad while `f` fades it, so the two can run at different paces. With x
// going from 0 to -400, s = 0.25 puts it at -100. Neither is clamped.
void RenderSurface::drawAtProgress(float s, float f) {
    const float x = s * deltaX + startX;
    const float y = s * deltaY + startY;
    const float w = s * deltaW + startW;
    const float h = s * deltaH + startH;
    const float alpha = f * deltaAlpha + startAlpha;
    drawQuad(x, y, w, h, alpha);
}

// `endRow` is exclusive: 16 and 32 send rows 16 to 31. The range must lie within the surface,
// since it is not checked here.
void RenderSurface::uploadRows(int firstRow, int endRow) {
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::size_t first =
        static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(rowBytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, endRow - firstRow,
                    bitsPerPixel == 32 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels + first);
}

// Nearest-texel copy that puts point (x, y) of `from` at this surface's centre, enlarged by
// `scale`, which must not be zero. Both surfaces need the same texel size, and `from` must be
// another surface, or texels would be read after being overwritten. With width 800, x = 400 and
// scale 2, column 0 reads 200.25, so texel 200, and column 799 reads texel 599.
void RenderSurface::showScaled(const RenderSurface& from, double x, double y, double scale) {
    const int bytes = bitsPerPixel / 8;
    const std::size_t size = static_cast<std::size_t>(bytes);
    for (int row = 0; row < height; ++row) {
        unsigned char* to = pixels + static_cast<std::size_t>(row * rowBytes);
        // Floor, not a cast: -0.5 must become -1 and count as outside, where truncation would give
        // row 0.
        const double fromRow = std::floor(y + (row + 0.5 - height * 0.5) / scale);
        for (int column = 0; column < width; ++column, to += bytes) {
            const double fromColumn = std::floor(x + (column + 0.5 - width * 0.5) / scale);
            if (fromRow < 0 || fromRow >= from.height || fromColumn < 0 ||
                fromColumn >= from.width) {
                std::memset(to, 0, size);
                // Opaque black, since with alpha 0 blending would let whatever lies behind show
                // through.
                if (bytes == 4)
                    to[3] = 255;
                continue;
            }
            const std::size_t at =
                static_cast<std::size_t>(fromRow) * static_cast<std::size_t>(from.rowBytes) +
                static_cast<std::size_t>(fromColumn) * size;
            std::memcpy(to, from.pixels + at, size);
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, bytes == 4 ? GL_RGBA : GL_RGB,
                    GL_UNSIGNED_BYTE, pixels);
}
