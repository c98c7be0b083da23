// PNG outputs: a render's rows of pixel values into an 8- or 16-bit PNG, compressed band by band.
#pragma once

#include "tool/ImageWriters.h"

// One row of values as a PNG of 8 or 16 bits a channel takes it.
void toPngRow8(const PictureColours& colours, const PixelLayout& layout, const int* values,
               int width, unsigned char* rgb);
void toPngRow16(const PixelLayout& layout, const int* values, int width, unsigned char* rgb);

// The PNG's Title is image.title; its View text entry, image.view.
bool writePng(const ImageToWrite& image, std::string& error);
// Linear colour for 16 bits, and the gradients read between their entries,
// whose steps would show; 8 bits of one sample take the compact form.
void pngNeeds(const RenderRequest& request, PixelLayout& layout);
