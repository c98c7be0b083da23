// RenderSurface: one image of the view, as pixels in memory and as a GL texture.
#pragma once

#include "display/Transition.h"
#include "fractal/Image.h"

class RenderSurface {
public:
    // format is a GL pixel format: GL_RGB gives 3 bytes per texel, anything
    // else 4. Needs a current GL context; leaves the new texture bound.
    RenderSurface(int width, int height, unsigned int format);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    void setMotion(float startX, float endX, float startY, float endY, float startW, float endW,
                   float startH, float endH, float startAlpha, float endAlpha);
    void setMotion(const Motion& m);

    // Draws the texture on the quad with top-left (x, y) and size w x h.
    // The caller sets up the overlay, texturing, blending and GL_MODULATE.
    void drawQuad(float x, float y, float w, float h, float alpha);

    // Draws the quad where its motion stands at eased progress s and fade f.
    void drawAtProgress(float s, float f);

    ImageView image() { return ImageView{pixels, rowBytes, width, height}; }
    // Rows firstRow .. endRow - 1 of the pixels into the texture.
    void uploadRows(int firstRow, int endRow);

    // This image becomes `from` scaled by `scale` about its texel (x, y),
    // which lands on this image's centre (nearest texels; black where
    // `from` has none), and is uploaded whole: a stand-in picture while
    // the real one is not yet computed.
    void showScaled(const RenderSurface& from, double x, double y, double scale);

    unsigned char* pixels; // rowBytes * height bytes, row 0 at the top
    int bitsPerPixel;
    int rowBytes;
    int width;
    int height;
    unsigned int texture;
    float startX, deltaX;
    float startY, deltaY;
    float startW, deltaW;
    float startH, deltaH;
    float startAlpha, deltaAlpha;
};
