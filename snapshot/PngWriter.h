// Writing an RGB image as a snapshot PNG file.
#pragma once

// Writes width x height RGB pixels given bottom row first (as GL reads them
// back) to `path` as an 8-bit RGB PNG, top row first, with the Title (the
// snapshot's file name, `title`), Author and compressed Description texts.
// Returns false when any step failed.
bool writeSnapshotPng(const char* path, const char* title, unsigned char* pixels, int width,
                      int height);

// An 8-bit RGB image handed to the writer one row at a time, top row first,
// so that an image far larger than memory can be produced band by band.
struct RgbRowSource {
    int width, height;
    // Row `row` as width x 3 bytes, valid until the next call; null abandons
    // the file.
    const unsigned char* (*row)(void* context, int row);
    void* context;
};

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

// Writes `image` to `path` as an 8-bit RGB PNG with the snapshot's texts
// (Title `title`, Author, compressed Description) and then `extraTexts`.
// `sink` may be null for libpng's default handlers. Returns false when any
// step failed or the source abandoned the file; the partly written file is
// left for the caller to remove.
bool writeRgbPng(const char* path, const char* title, const RgbRowSource& image,
                 const PngTextEntry* extraTexts, int extraCount, const PngMessageSink* sink);
