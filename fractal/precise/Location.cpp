// A deep-zoom location as its file states it: centre and zoom as exact decimal text.
#include "fractal/precise/Location.h"

#include "fractal/colouring/StyleText.h"

#include <cctype>
#include <cstdlib>

namespace {

// Reads and writes the `key = value` text of a location, and lays a location over an existing
// view. Parsing trims each line, splits it at the first equals sign and lets applyField check the
// value, store it and flag the field as given. Those flags carry through the rest: they expose
// repeated and missing keys, choose the optional lines written out, and tell layLocation which
// fields it may copy. Centre, zoom and Julia constant are checked as text and never converted, so
// their digits survive unchanged.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from `i`; returns how many there were.
std::size_t skipDigits(const std::string& s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i - start;
}

// Text of blanks alone comes back empty. A carriage return counts as a blank, so lines ending in
// CR LF read like the others.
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
    // Eighteen digits always fit a long long, so strtoll cannot overflow. The digit check also
    // refuses the signs and leading blanks that strtoll would accept.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (!isDigit(c))
            return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value > 0;
}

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

// Always returns false, so a check can end in `|| fail(...)` and report its reason in the same
// expression.
bool fail(std::string& error, int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Handles one line's key and value. A field may be flagged or written before its value is found
// bad, so the location is usable only when this returns true.
bool applyField(const std::string& key, const std::string& value, int line, Location& location,
                std::string& error) {
    PreciseView& view = location.view;
    ViewFields& seen = location.given;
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
        return number(seen.centerX, view.centerX);
    if (key == "imag")
        return number(seen.centerY, view.centerY);
    if (key == "zoom") {
        // The syntax check comes first, so `abc` is reported as no decimal number, while `0` or
        // `-2` passes it and fails as not above 0.
        if (!number(seen.extent, view.zoom))
            return false;
        return isPositiveDecimal(value) || fail(error, line, "the zoom must be above 0");
    }
    if (key == "iterations") {
        if (seen.fixedIterations)
            return fail(error, line, "'iterations' given twice");
        seen.fixedIterations = true;
        return parseCount(value, view.fixedIterations) ||
               fail(error, line, "'iterations' is not a whole number from 1 on");
    }
    auto small = [&](bool& flag, int high, int& field) {
        if (flag)
            return fail(error, line, "'" + key + "' given twice");
        flag = true;
        return parseSmall(value, 0, high, field) ||
               fail(error, line,
                    "'" + key + "' is not a whole number from 0 to " + std::to_string(high));
    };
    if (key == "mode")
        return small(seen.colourMode, 7, view.colourMode);
    if (key == "palette")
        return small(seen.paletteIndex, 2, view.paletteIndex);
    if (key == "julia") {
        if (seen.juliaMode)
            return fail(error, line, "'julia' given twice");
        seen.juliaMode = true;
        // Only the first comma splits. `-0.8, 0.156` gives -0.8 and 0.156; `1,2,3` leaves `2,3` as
        // the second part, which is no decimal number. Without a comma both parts are empty and
        // fail the same check.
        const std::size_t comma = value.find(',');
        view.juliaMode = true;
        view.juliaX = comma == std::string::npos ? "" : trimmed(value.substr(0, comma));
        view.juliaY = comma == std::string::npos ? "" : trimmed(value.substr(comma + 1));
        return (isDecimalNumber(view.juliaX) && isDecimalNumber(view.juliaY)) ||
               fail(error, line, "'julia' is not two decimal numbers RE,IM");
    }
    // A style key maps to its bit in the mask, and 0 means the key is no style key, so control
    // falls through to the unknown-key error.
    if (const unsigned field = styleFieldOf(key)) {
        if (seen.style & field)
            return fail(error, line, "'" + key + "' given twice");
        seen.style |= field;
        std::string why;
        return applyStyleField(key, value, view.style, why) || fail(error, line, why);
    }
    return fail(error, line, "unknown key '" + key + "'");
}

} // namespace

// Walks the text once, and what the walk leaves over makes it fail. Digits on both sides of the
// point are counted together, so `.5` and `5.` pass while `.`, `+` and the empty text do not.
// `1e-30` passes; `1e` fails for want of exponent digits.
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

// Judges by the digits, not by a conversion, so a value too small for a double still counts as
// positive. The scan stops at the exponent: `0e5` is zero although it contains a 5. Reading the
// first character is sound because isDecimalNumber has already refused empty text.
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

ViewFields everyViewField() {
    ViewFields all;
    all.centerX = all.centerY = all.extent = all.fixedIterations = true;
    all.colourMode = all.paletteIndex = all.juliaMode = true;
    // Sets one low bit per style key: three keys would give (1 << 3) - 1 = 7. The number of keys
    // must stay below the bit width of unsigned for the shift to be defined.
    all.style = (1u << styleKeys().size()) - 1;
    return all;
}

void layLocation(const Location& location, const ViewFields& keep, PreciseView& view) {
    const PreciseView& from = location.view;
    const ViewFields& given = location.given;
    if (given.centerX && !keep.centerX)
        view.centerX = from.centerX;
    if (given.centerY && !keep.centerY)
        view.centerY = from.centerY;
    if (given.extent && !keep.extent) {
        // Zoom and width travel together, since one of them is empty and says which the extent is.
        // Copying one alone could leave the view with an old width beside a new zoom.
        view.zoom = from.zoom;
        view.viewWidth = from.viewWidth;
    }
    if (given.fixedIterations && !keep.fixedIterations)
        view.fixedIterations = from.fixedIterations;
    if (given.colourMode && !keep.colourMode)
        view.colourMode = from.colourMode;
    if (given.paletteIndex && !keep.paletteIndex)
        view.paletteIndex = from.paletteIndex;
    // Copies the style bits that are given and not kept: given 110 and kept 010 leave 100.
    copyStyleFields(from.style, given.style & ~keep.style, view.style);
    // Must follow the copy above, which may just have brought in the location's colouring. It
    // clears a colouring the view already had as well.
    if (keep.colourMode && (keep.style & styleFieldOf("colouring")) == 0)
        view.style.colouring.clear();
    if (given.juliaMode && !keep.juliaMode) {
        view.juliaMode = true;
        view.juliaX = from.juliaX;
        view.juliaY = from.juliaY;
    }
}

bool parseLocation(const std::string& text, Location& location, std::string& error) {
    // Everything is read into a local, so a failure on any line leaves the caller's location
    // untouched.
    Location read;
    // The file's extent is its zoom alone.
    read.view.viewWidth.clear();
    int line = 0;
    std::size_t start = 0;
    // The last line needs no newline: its end is then the text's size, and the next start lies one
    // past it, which ends the loop. A final newline adds one empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++line;
        const std::string content = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (content.empty() || content[0] == '#')
            continue;
        // Only the first equals sign separates, so a value may contain others.
        const std::size_t equals = content.find('=');
        if (equals == std::string::npos)
            return fail(error, line, "expected 'key = value'");
        if (!applyField(trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1)),
                        line, read, error))
            return false;
    }
    const ViewFields& seen = read.given;
    // Runs once all lines are read, since the keys may come in any order. The message names only
    // the first one missing, in the order real, imag, zoom.
    if (!seen.centerX || !seen.centerY || !seen.extent) {
        error = std::string("missing '") +
                (!seen.centerX   ? "real"
                 : !seen.centerY ? "imag"
                                 : "zoom") +
                "'";
        return false;
    }
    location = read;
    return true;
}

std::string locationText(const Location& location, const std::string& comment) {
    std::string text;
    std::size_t start = 0;
    // Each line of the comment gets its own `# `, so that none is read back as a field. An empty
    // comment adds nothing, and a newline at its end adds no extra line.
    while (start < comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            end = comment.size();
        text += "# " + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
    const PreciseView& view = location.view;
    const ViewFields& given = location.given;
    // These three are written whatever the flags say, because parseLocation requires them. It
    // refuses an empty number, so the view must hold text for each, the zoom included.
    text += "real = " + view.centerX + "\n";
    text += "imag = " + view.centerY + "\n";
    text += "zoom = " + view.zoom + "\n";
    if (given.fixedIterations)
        text += "iterations = " + std::to_string(view.fixedIterations) + "\n";
    if (given.colourMode)
        text += "mode = " + std::to_string(view.colourMode) + "\n";
    if (given.paletteIndex)
        text += "palette = " + std::to_string(view.paletteIndex) + "\n";
    if (given.juliaMode)
        text += "julia = " + view.juliaX + "," + view.juliaY + "\n";
    // styleText supplies the pairs, and the mask keeps those the location states, so a style field
    // left at its default does not come back as given.
    for (const auto& [key, value] : styleText(view.style))
        if (given.style & styleFieldOf(key))
            text += key + " = " + value + "\n";
    return text;
}
