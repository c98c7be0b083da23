// PNG encoding through libpng with its default settings, for snapshots and rendered views.
#include "snapshot/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Title, Author and compressed Description, then the extra entries.
std::vector<png_text> textEntries(const char* title, const PngTextEntry* extra, int extraCount) {
    std::vector<png_text> texts(static_cast<size_t>(3 + extraCount));
    std::memset(texts.data(), 0, texts.size() * sizeof(png_text));
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Title");
    texts[0].text = const_cast<char*>(title);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Author");
    texts[1].text = const_cast<char*>(pngAuthor);
    texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[2].key = const_cast<char*>("Description");
    texts[2].text = const_cast<char*>(pngDescription);
    for (int i = 0; i < extraCount; ++i) {
        png_text& t = texts[static_cast<size_t>(3 + i)];
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(extra[i].key);
        t.text = const_cast<char*>(extra[i].text);
    }
    return texts;
}

const PngMessageSink& sinkOf(png_structp png) {
    return *static_cast<const PngMessageSink*>(png_get_error_ptr(png));
}

void reportError(png_structp png, png_const_charp message) {
    const PngMessageSink& sink = sinkOf(png);
    sink.report(sink.context, message);
    png_longjmp(png, 1); // an error handler must not return to libpng
}

void reportWarning(png_structp png, png_const_charp message) {
    const PngMessageSink& sink = sinkOf(png);
    sink.report(sink.context, message);
}

png_structp createWriter(const PngMessageSink* sink) {
    if (!sink)
        return png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    return png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<PngMessageSink*>(sink),
                                   reportError, reportWarning);
}

const unsigned char* heldRow(void* context, int row) {
    return static_cast<const Image*>(context)->row(row);
}

// A snapshot's pixels as GL reads them back: the bottom row first.
struct BottomUpPixels {
    const unsigned char* pixels;
    size_t rowBytes;
    int height;
};

const unsigned char* bottomUpRow(void* context, int row) {
    const auto* image = static_cast<const BottomUpPixels*>(context);
    return image->pixels + static_cast<size_t>(image->height - 1 - row) * image->rowBytes;
}

// The whole encoding; it holds the setjmp, so it owns no object with a
// destructor that a longjmp could skip.
bool encode(std::FILE* out, const RgbRowSource& image, png_text* texts, int textCount,
            const PngMessageSink* sink) {
    png_structp png = createWriter(sink);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, nullptr, nullptr); // libpng's own stdio writer and flusher
    // 16-bit rows come big-endian, as the file stores them, so libpng takes
    // them without a swap.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitDepth, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_text(png, info, texts, textCount);
    png_write_info(png, info);

    for (int r = 0; r < image.height; ++r) {
        const unsigned char* row = image.row(image.context, r);
        if (!row) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The tail of the image may still sit in the stream's buffer; a full
    // device shows only when it is pushed out.
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace

bool writeSnapshotPng(std::FILE* out, const char* title, unsigned char* pixels, int width,
                      int height, const char* view) {
    BottomUpPixels image{pixels, static_cast<size_t>(width) * 3, height};
    const RgbRowSource source{width, height, bottomUpRow, &image};
    const PngTextEntry viewText{"View", view};
    return writeRgbPng(out, title, source, view ? &viewText : nullptr, view ? 1 : 0, nullptr);
}

bool writeRgbPng(std::FILE* out, const char* title, const RgbRowSource& image,
                 const PngTextEntry* extraTexts, int extraCount, const PngMessageSink* sink) {
    if (image.bitDepth != 8 && image.bitDepth != 16)
        return false;
    std::vector<png_text> texts = textEntries(title, extraTexts, extraCount);
    return encode(out, image, texts.data(), static_cast<int>(texts.size()), sink);
}

RgbRowSource rowsOf(const Image& image) {
    // A format the writer cannot store gets a depth it refuses.
    const int depth = image.format == PixelFormat::rgb8    ? 8
                      : image.format == PixelFormat::rgb16 ? 16
                                                           : 0;
    return RgbRowSource{image.width, image.height, heldRow, const_cast<Image*>(&image), depth};
}
