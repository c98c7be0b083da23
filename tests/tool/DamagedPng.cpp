// PNG files damaged inside, as a failing disk or a bad copy leaves them, for the readers' tests.
#include "tests/tool/DamagedPng.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

} // namespace

bool corruptImageData(const std::string& path, std::size_t count) {
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Chunks after the 8-byte signature: length, type, data, CRC.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = bigEndian32(&bytes[at]);
        if (bytes.size() - at - 12 < length)
            return false;
        if (std::string(&bytes[at + 4], &bytes[at + 8]) == "IDAT") {
            if (length < count)
                return false;
            const std::size_t middle = at + 8 + (length - count) / 2;
            for (std::size_t i = middle; i < middle + count; ++i)
                bytes[i] ^= 0xff;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        }
        at += 12 + length;
    }
    return false;
}
