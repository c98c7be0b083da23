// A deep-zoom location as its file states it: centre and zoom as exact decimal text.
#include "fractal/precise/Location.h"

#include "fractal/colouring/StyleText.h"

#include <cctype>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from `i`; returns how many there were.
std::size_t skipDigits(const std::string& s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i - start;
}

std::string trimmed(const std::string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && std::isspace(static_cast<unsigned char>(s[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1])))
        --last;
    return s.substr(first, last - first);
}

// A whole number from 1 to LLONG_MAX, digits only.
bool parseCount(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (!isDigit(c))
            return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value > 0;
}

struct Fields {
    bool real = false, imag = false, zoom = false, iterations = false;
    bool mode = false, palette = false, julia = false;
};

// A small whole number from `low` to `high`, digits only.
bool parseSmall(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 2)
        return false;
    for (char c : text)
        if (!isDigit(c))
            return false;
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

bool fail(std::string& error, int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool applyField(const std::string& key, const std::string& value, int line, Location& location,
                LocationStyle& style, Fields& seen, std::string& error) {
    auto number = [&](bool& flag, std::string& field) {
        if (flag)
            return fail(error, line, "'" + key + "' given twice");
        if (!isDecimalNumber(value))
            return fail(error, line, "'" + key + "' is not a decimal number");
        flag = true;
        field = value;
        return true;
    };
    if (key == "real")
        return number(seen.real, location.real);
    if (key == "imag")
        return number(seen.imag, location.imag);
    if (key == "zoom") {
        if (!number(seen.zoom, location.zoom))
            return false;
        return isPositiveDecimal(value) || fail(error, line, "the zoom must be above 0");
    }
    if (key == "iterations") {
        if (seen.iterations)
            return fail(error, line, "'iterations' given twice");
        seen.iterations = true;
        return parseCount(value, location.iterations) ||
               fail(error, line, "'iterations' is not a whole number from 1 on");
    }
    auto small = [&](bool& flag, int high, int& field) {
        if (flag)
            return fail(error, line, "'" + key + "' given twice");
        flag = true;
        return parseSmall(value, 0, high, field) ||
               fail(error, line, "'" + key + "' is not a whole number from 0 to " +
                                     std::to_string(high));
    };
    if (key == "mode")
        return small(seen.mode, 7, location.mode);
    if (key == "palette")
        return small(seen.palette, 2, location.palette);
    if (key == "julia") {
        if (seen.julia)
            return fail(error, line, "'julia' given twice");
        seen.julia = true;
        const std::size_t comma = value.find(',');
        location.julia = true;
        location.juliaReal = comma == std::string::npos ? "" : trimmed(value.substr(0, comma));
        location.juliaImag = comma == std::string::npos ? "" : trimmed(value.substr(comma + 1));
        return (isDecimalNumber(location.juliaReal) && isDecimalNumber(location.juliaImag)) ||
               fail(error, line, "'julia' is not two decimal numbers RE,IM");
    }
    if (const unsigned field = styleFieldOf(key)) {
        if (style.fields & field)
            return fail(error, line, "'" + key + "' given twice");
        style.fields |= field;
        std::string why;
        return applyStyleField(key, value, style.style, why) || fail(error, line, why);
    }
    return fail(error, line, "unknown key '" + key + "'");
}

} // namespace

bool isDecimalNumber(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = skipDigits(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += skipDigits(s, i);
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        // Nine digits keep the exponent inside an int, whatever reads it.
        const std::size_t exponentDigits = skipDigits(s, i);
        if (exponentDigits == 0 || exponentDigits > 9)
            return false;
    }
    return i == s.size();
}

bool isPositiveDecimal(const std::string& s) {
    if (!isDecimalNumber(s) || s[0] == '-')
        return false;
    for (char c : s) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

bool parseLocation(const std::string& text, Location& location, std::string& error) {
    LocationStyle dropped;
    return parseLocation(text, location, dropped, error);
}

bool parseLocation(const std::string& text, Location& location, LocationStyle& style,
                   std::string& error) {
    Location read;
    LocationStyle readStyle;
    Fields seen;
    int line = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++line;
        const std::string content = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (content.empty() || content[0] == '#')
            continue;
        const std::size_t equals = content.find('=');
        if (equals == std::string::npos)
            return fail(error, line, "expected 'key = value'");
        if (!applyField(trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1)),
                        line, read, readStyle, seen, error))
            return false;
    }
    if (!seen.real || !seen.imag || !seen.zoom) {
        error = std::string("missing '") + (!seen.real ? "real" : !seen.imag ? "imag" : "zoom") +
                "'";
        return false;
    }
    location = read;
    style = readStyle;
    return true;
}

std::string locationText(const Location& location, const std::string& comment) {
    std::string text;
    std::size_t start = 0;
    while (start < comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            end = comment.size();
        text += "# " + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
    text += "real = " + location.real + "\n";
    text += "imag = " + location.imag + "\n";
    text += "zoom = " + location.zoom + "\n";
    if (location.iterations > 0)
        text += "iterations = " + std::to_string(location.iterations) + "\n";
    if (location.mode >= 0)
        text += "mode = " + std::to_string(location.mode) + "\n";
    if (location.palette >= 0)
        text += "palette = " + std::to_string(location.palette) + "\n";
    if (location.julia)
        text += "julia = " + location.juliaReal + "," + location.juliaImag + "\n";
    return text;
}

std::string locationText(const Location& location, const ColourStyle& style,
                         const std::string& comment) {
    std::string text = locationText(location, comment);
    for (const auto& [key, value] : styleText(style))
        text += key + " = " + value + "\n";
    return text;
}
