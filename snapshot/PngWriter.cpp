// The snapshot's PNG encoding through libpng with its default settings.
#include "snapshot/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int snapshotCounter = 0;

void snapshotFileName(char* name, int size, int width, int height, int number) {
    std::snprintf(name, static_cast<size_t>(size), "snap_%03d_x_%03d_%d.png", width, height,
                  number);
}

namespace {

void setTexts(png_structp png, png_infop info, const char* fileName) {
    png_text texts[3];
    std::memset(texts, 0, sizeof texts);
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Title");
    texts[0].text = const_cast<char*>(fileName);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Author");
    texts[1].text = const_cast<char*>("Quorvane");
    texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[2].key = const_cast<char*>("Description");
    texts[2].text = const_cast<char*>("Fractal Snapshot");
    png_set_text(png, info, texts, 3);
}

} // namespace

bool writeSnapshotPng(const char* fileName, unsigned char* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Written after setjmp and read after a longjmp back to it: volatile.
    FILE* volatile file = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (file)
            std::fclose(file);
        std::free(rows);
        return false;
    }
    file = std::fopen(fileName, "wb");
    if (!file) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, nullptr, nullptr); // libpng's own stdio writer and flusher
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    setTexts(png, info, fileName);
    png_write_info(png, info);

    rows = static_cast<png_bytep*>(std::malloc(static_cast<size_t>(height) * sizeof(png_bytep)));
    if (!rows)
        png_error(png, "out of memory for the row table");
    // The read-back holds the bottom row first; the file runs top to bottom.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int r = 0; r < height; ++r)
        rows[r] = pixels + static_cast<size_t>(height - 1 - r) * rowBytes;
    png_write_image(png, rows);
    png_write_end(png, info);

    png_destroy_write_struct(&png, &info);
    // Buffered data reaches the disk at the close; a full device shows here.
    const bool closed = std::fclose(file) == 0;
    std::free(rows);
    return closed;
}
