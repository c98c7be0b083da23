// Encoding an RGB image as a PNG with the snapshot's texts, onto a stream the caller opened.
#pragma once

#include "fractal/Image.h"

#include <cstdio>

// Where the stream leads (a staged file, a device, standard output) is the
// caller's business, and so are opening and closing it. Every writer below
// flushes the stream at the end and returns false when any step failed,
// that flush included; what reached the stream by then is for the caller to
// discard.

// Writes width x height RGB pixels given bottom row first (as GL reads them
// back) to `out` as an 8-bit RGB PNG, top row first, with the Title (the
// snapshot's file name, `title`), Author and compressed Description texts,
// and a View text after them when `view` is given.
bool writeSnapshotPng(std::FILE* out, const char* title, unsigned char* pixels, int width,
                      int height, const char* view = nullptr);

// An RGB image handed to the writer one row at a time, top row first,
// so that an image far larger than memory can be produced band by band:
// unlike an Image, it never holds all its rows at once, and may compute
// each as it is asked for.
struct RgbRowSource {
    int width, height;
    // Row `row` as width x 3 bytes (x 6 at 16 bits), valid until the next
    // call; null abandons the file.
    const unsigned char* (*row)(void* context, int row);
    void* context;
    int bitDepth = 8; // 8, or 16: rows of width x 6 bytes, each channel big-endian as PNG stores it
};

// The rows of a held rgb8 or rgb16 image, which must outlive the source.
RgbRowSource rowsOf(const Image& image);

// The Author and Description texts every file carries.
inline constexpr char pngAuthor[] = "Quorvane";
inline constexpr char pngDescription[] = "Fractal Snapshot";

// A text entry written after Title, Author and Description, uncompressed.
struct PngTextEntry {
    const char* key;
    const char* text;
};

// Where libpng's errors and warnings go instead of its default handlers,
// which print them to standard error.
struct PngMessageSink {
    void (*report)(void* context, const char* message);
    void* context;
};

// Writes `image` to `out` as an RGB PNG of the image's bit depth with the
// snapshot's texts (Title `title`, Author, compressed Description) and then
// `extraTexts`. `sink` may be null for libpng's default handlers. Returns
// false also when the source abandoned the image, and at once for a bit
// depth other than 8 or 16.
bool writeRgbPng(std::FILE* out, const char* title, const RgbRowSource& image,
                 const PngTextEntry* extraTexts, int extraCount, const PngMessageSink* sink);
