// Samples averaged in linear light, and colours written at 16 bits a channel.
#include "fractal/colouring/LinearLight.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Takes channels from sRGB bytes to linear light through a table built on first use, and from
// linear light to 16-bit sRGB by computing each value.
std::array<float, 256> byteTable() {
    std::array<float, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = srgbToLinear(static_cast<float>(b) / 255.0f);
    return table;
}

} // namespace

float linearOfByte(unsigned char byte) {
    static const std::array<float, 256> table = byteTable();
    return table[byte];
}

LinearColour linearOfBytes(unsigned char red, unsigned char green, unsigned char blue) {
    return {linearOfByte(red), linearOfByte(green), linearOfByte(blue)};
}

std::uint16_t srgbWord(float linear) {
    // NaN fails both tests.
    if (!(linear > 0.0f))
        return 0;
    if (!(linear < 1.0f))
        return 65535;
    const double encoded = static_cast<double>(linearToSrgb(linear));
    // Without the min, an encoded value just above 1, say 1.00001, would round to 65536 and wrap
    // to 0, turning white into black.
    return static_cast<std::uint16_t>(std::lround(std::min(encoded, 1.0) * 65535.0));
}
