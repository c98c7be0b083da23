// A surface's pixels as plain memory: what the block scan paints into.
#pragma once

// 4 bytes per texel (red, green, blue, alpha), rows of rowBytes bytes, row 0
// first; the image does not own the pixels.
struct PixelImage {
    unsigned char* pixels;
    int rowBytes;
    int width, height;
};
