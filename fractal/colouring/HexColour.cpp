// A colour written #rrggbb, as gradient files and the style's interior colour give it.
#include "fractal/colouring/HexColour.h"

namespace {

// Decodes a seven-character #rrggbb text a pair of digits at a time, hexDigit giving -1 for a
// character that is no digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseHexColour(std::string_view text, unsigned char rgb[3]) {
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned char bytes[3];
    for (std::size_t k = 0; k < 3; ++k) {
        // Pair k starts at 1 + 2k: in "#ff8000", k = 1 reads "80", 8 * 16 + 0 = 128.
        const int high = hexDigit(text[1 + 2 * k]), low = hexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return false;
        bytes[k] = static_cast<unsigned char>(high * 16 + low);
    }
    // Copied after all three pairs are read, so a refused text leaves the caller's rgb untouched.
    for (std::size_t k = 0; k < 3; ++k)
        rgb[k] = bytes[k];
    return true;
}
