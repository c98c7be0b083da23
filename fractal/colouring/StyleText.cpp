// A colour style as text: the keys and values that location files, the View text and the command line share.
#include "fractal/colouring/StyleText.h"

#include "fractal/colouring/Colourings.h"
#include "fractal/colouring/HexColour.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Converts a colour style to and from pairs of key and value text. applyStyleField parses one pair
// into a style, styleText writes a style out as pairs, and copyStyleFields carries a chosen set of
// fields from one style to another. Such a set is a mask of the bits below, which styleFieldOf
// gives for a key, so callers can gather the keys they have seen and copy just those.
enum Field : unsigned {
    colouringField = 1u,
    gradientField = 2u,
    stretchField = 4u,
    densityField = 8u,
    offsetField = 16u,
    lightField = 32u,
    interiorField = 64u,
};

// The order must match the bits of Field, since styleFieldOf shifts by the index: "density" is at
// 3, and 1u << 3 is densityField, 8. A new key needs its place in both.
const std::vector<std::string> keys = {"colouring", "gradient", "stretch", "density",
                                       "offset",    "light",    "interior"};

// A finite number filling the whole text.
bool parseNumber(const std::string& text, double& value) {
    // Empty text has to be refused here: strtod would stop where it began, which is also the
    // text's end, and it would pass as 0.
    if (text.empty() || text.size() > 64)
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // Reaching the end refuses trailing characters such as "1.5x"; isfinite refuses "inf" and
    // "nan", which strtod reads.
    return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(value);
}

bool parseLight(const std::string& text, double& angle, double& elevation) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    // Split at the first comma, so "45,30,1" fails on "30,1". The angle may be any finite number;
    // an elevation of 0 is refused and 90 is accepted.
    return parseNumber(text.substr(0, comma), angle) &&
           parseNumber(text.substr(comma + 1), elevation) && elevation > 0.0 && elevation <= 90.0;
}

// The shortest text that reads back to the same double.
std::string number(double v) {
    char text[32];
    // Tries more digits until the value survives: 0.1 stops at one digit, while 17 are enough for
    // any finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v)
            break;
    }
    return text;
}

bool invalid(const std::string& key, const char* what, std::string& error) {
    error = "'" + key + "' " + what;
    return false;
}

} // namespace

const std::vector<std::string>& styleKeys() { return keys; }

unsigned styleFieldOf(const std::string& key) {
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (keys[k] == key)
            return 1u << k;
    // No field has the value 0, so an unknown key falls to the default case of applyStyleField.
    return 0;
}

bool applyStyleField(const std::string& key, const std::string& value, ColourStyle& style,
                     std::string& error) {
    // Each case checks its value before it writes to the style, so a refused value leaves the
    // style as it was.
    switch (styleFieldOf(key)) {
    case colouringField: {
        const Colouring* c = findColouring(value);
        if (!c)
            return invalid(key, "is not a colouring's name", error);
        // A colouring with a paletteMode of 0 or more is accepted, but the style then holds an
        // empty name instead of the given one.
        style.colouring = c->paletteMode < 0 ? value : "";
        return true;
    }
    case gradientField:
        if (value.empty() || value.size() > 4096)
            return invalid(key, "is not a gradient's name or a file", error);
        style.gradient = value;
        return true;
    case stretchField:
        if (value != "log" && value != "linear")
            return invalid(key, "is neither log nor linear", error);
        style.stretch = value == "log" ? Stretch::logarithmic : Stretch::linear;
        return true;
    case densityField: {
        double d = 0.0;
        if (value == "auto") {
            // 0 stands for auto; a density given as a number must be above 0, so the two cannot be
            // confused.
            style.density = 0.0;
            return true;
        }
        if (!parseNumber(value, d) || !(d > 0.0))
            return invalid(key, "is neither auto nor a number above 0", error);
        style.density = d;
        return true;
    }
    case offsetField: {
        double o = 0.0;
        if (!parseNumber(value, o))
            return invalid(key, "is not a number", error);
        style.offset = o;
        return true;
    }
    case lightField: {
        // Parsed into locals because parseLight may have set the angle by the time it refuses the
        // elevation.
        double a = 0.0, e = 0.0;
        if (!parseLight(value, a, e))
            return invalid(key, "is not ANGLE,ELEVATION in degrees (elevation 0 to 90)", error);
        style.lightAngle = a;
        style.lightElevation = e;
        return true;
    }
    case interiorField: {
        unsigned char rgb[3];
        if (!parseHexColour(value, rgb))
            return invalid(key, "is not a colour #rrggbb", error);
        for (int k = 0; k < 3; ++k)
            style.interior[k] = rgb[k];
        return true;
    }
    default: error = "unknown key '" + key + "'"; return false;
    }
}

// `fields` is an OR of Field bits: 9 copies the colouring (1) and the density (8), and 0 copies
// nothing.
void copyStyleFields(const ColourStyle& from, unsigned fields, ColourStyle& to) {
    if (fields & colouringField)
        to.colouring = from.colouring;
    if (fields & gradientField)
        to.gradient = from.gradient;
    if (fields & stretchField)
        to.stretch = from.stretch;
    if (fields & densityField)
        to.density = from.density;
    if (fields & offsetField)
        to.offset = from.offset;
    // Angle and elevation share one key and so one bit, and travel together.
    if (fields & lightField) {
        to.lightAngle = from.lightAngle;
        to.lightElevation = from.lightElevation;
    }
    if (fields & interiorField)
        for (int k = 0; k < 3; ++k)
            to.interior[k] = from.interior[k];
}

std::vector<std::pair<std::string, std::string>> styleText(const ColourStyle& s) {
    if (!s.staged())
        return {};
    // Exactly '#', six digits and the terminating null, for interior channels from 0 to 255.
    char interior[8];
    std::snprintf(interior, sizeof interior, "#%02x%02x%02x", s.interior[0], s.interior[1],
                  s.interior[2]);
    // Each value is in the form applyStyleField parses, so the keys and words here must change
    // together with the ones there.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"colouring", s.colouring},
        {"stretch", s.stretch == Stretch::logarithmic ? "log" : "linear"},
        {"density", s.automaticDensity() ? "auto" : number(s.density)},
        {"offset", number(s.offset)},
        {"light", number(s.lightAngle) + "," + number(s.lightElevation)},
        {"interior", interior},
    };
    // Goes in second, right after the colouring. An empty gradient is left out, since
    // applyStyleField refuses an empty value; PictureColours::useStyle takes the first built-in
    // gradient for it.
    if (!s.gradient.empty())
        fields.insert(fields.begin() + 1, {"gradient", s.gradient});
    return fields;
}
