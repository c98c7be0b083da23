// Reads back a PNG file the program wrote (a zoom video's keyframe) as 8-bit RGB with its texts.
#include "snapshot/PngReader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// libpng's own limit on a chunk's length (8 MB in its default build) is
// only a warning when reading: past it, libpng still takes memory for the
// whole chunk before it reads any, so that a corrupt length in a file of a
// few bytes would take gigabytes. The reader holds every chunk to it but
// the image data, which libpng reads piece by piece.
constexpr png_uint_32 largestChunk = 8000000;

// Everything libpng and its callbacks touch. It is plain data, so that a
// longjmp out of libpng skips no destructor of its.
struct Decoder {
    std::FILE* file;
    png_structp png;
    png_infop info;
    unsigned char* pixels; // width x height x 3 bytes once the header is read
    char message[256];     // why libpng gave up
    // Where reading is, and where the next chunk's length and type are,
    // past the signature: libpng reads those 8 bytes on their own.
    std::uint64_t position = 8, nextChunk = 8;
};

void keepError(png_structp png, png_const_charp message) {
    Decoder& decoder = *static_cast<Decoder*>(png_get_error_ptr(png));
    std::snprintf(decoder.message, sizeof decoder.message, "%s", message);
    png_longjmp(png, 1); // an error handler must not return to libpng
}

// A warning means libpng read on (a damaged ancillary chunk is skipped, for
// one); it is nobody's business on standard error.
void ignoreWarning(png_structp, png_const_charp) {}

void checkChunkHeader(png_structp png, Decoder& decoder, png_const_bytep header) {
    const png_uint_32 length = png_get_uint_32(header);
    decoder.nextChunk += 12 + std::uint64_t{length}; // length, type, data and CRC
    if (length <= largestChunk || std::memcmp(header + 4, "IDAT", 4) == 0)
        return;
    char why[80];
    std::snprintf(why, sizeof why, "a chunk of %lu bytes, more than the %lu allowed",
                  static_cast<unsigned long>(length), static_cast<unsigned long>(largestChunk));
    png_error(png, why);
}

// libpng's own reader says only "Read Error" for a file that ends early.
void readBytes(png_structp png, png_bytep data, size_t length) {
    Decoder& decoder = *static_cast<Decoder*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, decoder.file) != length)
        png_error(png, std::ferror(decoder.file) ? std::strerror(errno) : "unexpected end of file");
    const bool header = decoder.position == decoder.nextChunk && length == 8;
    decoder.position += length;
    if (header)
        checkChunkHeader(png, decoder, data);
}

// The one frame libpng's errors return to. Each step is a function of its
// own, so no local of this frame changes between setjmp and longjmp and
// none needs to be volatile; the steps hold no object with a destructor.
bool guarded(Decoder& decoder, void (*step)(Decoder&)) {
    if (setjmp(png_jmpbuf(decoder.png)))
        return false;
    step(decoder);
    return true;
}

void readHeader(Decoder& decoder) { png_read_info(decoder.png, decoder.info); }

void askForRgb8(png_structp png) {
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
}

// Rows of an interlaced image arrive once per pass, each pass filling in
// more of every row, so every pass goes over the whole buffer.
void readRgbRows(Decoder& decoder) {
    png_structp png = decoder.png;
    askForRgb8(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, decoder.info);
    const png_uint_32 width = png_get_image_width(png, decoder.info);
    const png_uint_32 height = png_get_image_height(png, decoder.info);
    // The buffer was sized for three bytes a pixel; anything else would
    // overrun it.
    if (png_get_bit_depth(png, decoder.info) != 8 || png_get_channels(png, decoder.info) != 3)
        png_error(png, "cannot be converted to 8-bit RGB");
    const size_t rowBytes = size_t{width} * 3;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 row = 0; row < height; ++row)
            png_read_row(png, decoder.pixels + row * rowBytes, nullptr);
    // Texts after the image data join those before it, in file order.
    png_read_end(png, decoder.info);
}

// An open PNG file and libpng's structs for it, released however reading ends.
class PngInput {
public:
    PngInput() = default;
    PngInput(const PngInput&) = delete;
    PngInput& operator=(const PngInput&) = delete;
    ~PngInput() {
        if (decoder_.png)
            png_destroy_read_struct(&decoder_.png, &decoder_.info, nullptr);
        if (decoder_.file)
            std::fclose(decoder_.file);
    }

    // Opens the file and reads it up to its image data.
    bool open(const std::string& path, std::string& why) {
        decoder_.file = std::fopen(path.c_str(), "rb");
        if (!decoder_.file) {
            why = std::strerror(errno);
            return false;
        }
        return checkSignature(why) && createStructs(why) && step(readHeader, why);
    }

    // Reads the image, as 8-bit RGB, into `pixels` (width x height x 3
    // bytes), and the texts after it.
    bool readPixels(unsigned char* pixels, std::string& why) {
        decoder_.pixels = pixels;
        return step(readRgbRows, why);
    }

    png_uint_32 width() const { return png_get_image_width(decoder_.png, decoder_.info); }
    png_uint_32 height() const { return png_get_image_height(decoder_.png, decoder_.info); }

    PngTexts texts() const {
        png_textp entries = nullptr;
        const int count = png_get_text(decoder_.png, decoder_.info, &entries, nullptr);
        PngTexts texts;
        for (int i = 0; i < count; ++i)
            texts.emplace_back(entries[i].key, entries[i].text);
        return texts;
    }

private:
    bool step(void (*what)(Decoder&), std::string& why) {
        if (guarded(decoder_, what))
            return true;
        why = decoder_.message;
        return false;
    }

    // Checked here rather than by libpng, whose complaint about a text file
    // would be that its first chunk is corrupt.
    bool checkSignature(std::string& why) {
        png_byte signature[8];
        const size_t got = std::fread(signature, 1, sizeof signature, decoder_.file);
        if (std::ferror(decoder_.file)) {
            why = std::strerror(errno);
            return false;
        }
        if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
            why = "not a PNG file";
            return false;
        }
        return true;
    }

    bool createStructs(std::string& why) {
        decoder_.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder_, keepError, ignoreWarning);
        if (decoder_.png)
            decoder_.info = png_create_info_struct(decoder_.png);
        if (!decoder_.info) {
            why = "out of memory";
            return false;
        }
        png_set_read_fn(decoder_.png, &decoder_, readBytes);
        png_set_sig_bytes(decoder_.png, 8);
        return true;
    }

    Decoder decoder_{};
};

// Whatever the path or libpng's message holds, the error stays one line.
std::string fileError(const std::string& path, const std::string& why) {
    std::string line = path + ": " + why;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return line;
}

std::string sizeError(png_uint_32 width, png_uint_32 height, std::uint64_t maxPixels) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(maxPixels) + " allowed";
}

bool decode(const std::string& path, Image& image, PngTexts& texts, std::string& why,
            std::uint64_t maxPixels) {
    PngInput input;
    if (!input.open(path, why))
        return false;
    const std::uint64_t pixels = std::uint64_t{input.width()} * input.height();
    if (pixels > maxPixels || pixels > image.bytes.max_size() / 3) {
        why = sizeError(input.width(), input.height(), maxPixels);
        return false;
    }
    try {
        image.bytes.resize(static_cast<size_t>(pixels) * 3);
    } catch (const std::bad_alloc&) {
        why = "out of memory for " + std::to_string(pixels) + " pixels";
        return false;
    }
    if (!input.readPixels(image.bytes.data(), why))
        return false;
    image.width = static_cast<int>(input.width());
    image.height = static_cast<int>(input.height());
    image.format = PixelFormat::rgb8;
    texts = input.texts();
    return true;
}

} // namespace

const std::string* findPngText(const PngTexts& texts, const std::string& key) {
    for (const auto& [entryKey, text] : texts)
        if (entryKey == key)
            return &text;
    return nullptr;
}

bool readPng(const std::string& path, Image& image, PngTexts& texts, std::string& error,
             std::uint64_t maxPixels) {
    Image read;
    PngTexts readTexts;
    std::string why;
    if (!decode(path, read, readTexts, why, maxPixels)) {
        error = fileError(path, why);
        return false;
    }
    image = std::move(read);
    texts = std::move(readTexts);
    return true;
}

bool readPngTexts(const std::string& path, PngTexts& texts, std::string& error) {
    PngInput input;
    std::string why;
    if (!input.open(path, why)) {
        error = fileError(path, why);
        return false;
    }
    texts = input.texts();
    return true;
}
