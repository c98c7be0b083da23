// PNG chunks framed and checksummed with zlib's crc32, as libpng frames them.
#include "snapshot/PngChunks.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every chunk here is built whole in memory and goes out through writePngChunk, which adds the
// length and CRC, so the text and header functions only lay out the data between them.
// writePngHeader must run first, because it also puts out the file signature. A false result
// travels straight up and stops further writing, leaving what was already written in the stream.
// Nothing is flushed here, so true means only that stdio took the bytes.
void putBigEndian(std::uint32_t value, unsigned char* bytes) {
    // The shifts run 24, 16, 8, 0: a value of 1024 becomes the bytes 0, 0, 4, 0.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

bool writeBytes(std::FILE* out, const void* bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, out) == size;
}

bool writeText(std::FILE* out, const char* key, const char* text) {
    std::string data = key;
    data.push_back('\0');
    // A null text is written as an empty one; the key must not be null.
    data += text ? text : "";
    return writePngChunk(out, "tEXt", reinterpret_cast<const unsigned char*>(data.data()),
                         data.size());
}

// Keyword, a zero separator, compression method 0 (zlib), the zlib stream.
bool writeCompressedText(std::FILE* out, const char* key, const char* text) {
    const std::string keyword = key;
    const uLong size = static_cast<uLong>(std::char_traits<char>::length(text));
    std::vector<unsigned char> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.push_back(0);
    const std::size_t head = data.size();
    // compress2 takes the room available in `packed` and leaves the size used there, so the buffer
    // starts at the worst case and is trimmed afterwards.
    uLongf packed = compressBound(size);
    data.resize(head + packed);
    if (compress2(data.data() + head, &packed, reinterpret_cast<const Bytef*>(text), size,
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    data.resize(head + packed);
    return writePngChunk(out, "zTXt", data.data(), data.size());
}

} // namespace

bool writePngChunk(std::FILE* out, const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    putBigEndian(static_cast<std::uint32_t>(size), head);
    for (int i = 0; i < 4; ++i)
        head[4 + i] = static_cast<unsigned char>(type[i]);
    // The sum starts at the type, past the four length bytes, and carries on over the data.
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) // with no buffer, crc32_z starts afresh instead
        crc = crc32_z(crc, data, size);
    unsigned char tail[4];
    putBigEndian(static_cast<std::uint32_t>(crc), tail);
    return writeBytes(out, head, 8) && (size == 0 || writeBytes(out, data, size)) &&
           writeBytes(out, tail, 4);
}

bool writePngHeader(std::FILE* out, int width, int height, int bitDepth) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[13];
    putBigEndian(static_cast<std::uint32_t>(width), header);
    putBigEndian(static_cast<std::uint32_t>(height), header + 4);
    header[8] = static_cast<unsigned char>(bitDepth);
    header[9] = 2;  // truecolour
    header[10] = 0; // deflate
    header[11] = 0; // the five adaptive filters
    header[12] = 0; // not interlaced
    // The signature is not a chunk, so it goes out bare, without length or CRC.
    return writeBytes(out, signature, sizeof signature) &&
           writePngChunk(out, "IHDR", header, sizeof header);
}

bool writePngTexts(std::FILE* out, const char* title, const PngTextEntry* extraTexts,
                   int extraCount) {
    if (!writeText(out, "Title", title) || !writeText(out, "Author", pngAuthor) ||
        !writeCompressedText(out, "Description", pngDescription))
        return false;
    for (int i = 0; i < extraCount; ++i)
        if (!writeText(out, extraTexts[i].key, extraTexts[i].text))
            return false;
    return true;
}
