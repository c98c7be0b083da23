// Reads a PNG back through libpng, independently of the writer under test.
#include "tests/tool/RenderedPng.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {

// Replaces libpng's default handler, which would print warnings to standard error among the test's
// output.
void quietWarning(png_structp, png_const_charp) {}

// Holds the setjmp, so nothing with a destructor lives in its frame.
bool decode(std::FILE* file, RenderedPng& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first; a libpng error in the calls below jumps back here with a nonzero
    // value, and out may then be partly filled.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // The identity transform converts nothing, so depth, colour type and row bytes are those of
    // the file itself.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out.rgb.resize(rowBytes * static_cast<size_t>(out.height));
    for (int r = 0; r < out.height; ++r)
        std::memcpy(&out.rgb[rowBytes * static_cast<size_t>(r)], rows[r], rowBytes);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        out.texts.push_back(RenderedPngText{texts[i].key, texts[i].text,
                                            texts[i].compression == PNG_TEXT_COMPRESSION_zTXt});
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

// The first text with this key, or null. The pointer leads into texts and lasts only as long as
// that vector is unchanged.
const RenderedPngText* RenderedPng::text(const std::string& key) const {
    for (const RenderedPngText& t : texts)
        if (t.key == key)
            return &t;
    return nullptr;
}

// ok stays false when the file cannot be opened, just as when decoding fails.
RenderedPng readRenderedPng(const std::string& path) {
    RenderedPng out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    out.ok = decode(file, out);
    std::fclose(file);
    return out;
}
