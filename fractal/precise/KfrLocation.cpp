// Reads a location from the community's .kfr parameter files: `Key: value` lines, of which the view's few count.
#include "fractal/precise/KfrLocation.h"

#include "fractal/colouring/GradientText.h"

#include <cctype>
#include <utility>

namespace {

// Turns `Key: value` text into a KfrLocation, and tells such text from the `key = value` kind by
// its first line with content. Both entry points drop a leading byte-order mark, then trim each
// line and let keyOf decide whether it has a key. The parser passes each key to applyKey, which
// fills a local result and marks in its `given` flags what has been seen. Those flags later catch
// a key given twice and name the required ones that never came. The caller's result is assigned
// only after the last check.
bool isKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The key of a `Key: value` line, or nothing for a line of another shape.
std::string_view keyOf(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    // One other character before the colon disqualifies the line. `gradient = a:b` has spaces and
    // an equals sign there, so it has no key, and neither has a line that starts with `#`.
    for (std::size_t i = 0; i < colon; ++i)
        if (!isKeyCharacter(line[i]))
            return {};
    return line.substr(0, colon);
}

// Editors on Windows often start a text with a byte-order mark.
std::string_view withoutMark(std::string_view text) {
    // Left in place, the mark's three bytes would count as part of the first key, and a `Re` on
    // the first line would be passed over as no key.
    return startsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text;
}

// Marks a key as seen, or fails when it already was. It must run before the value is stored, so
// that a second value never replaces the first.
bool once(bool& seen, int line, std::string_view key, std::string& error) {
    if (seen)
        return lineError(line, "'" + std::string(key) + "' given twice", error);
    seen = true;
    return true;
}

bool decimal(const TextLine& line, std::string_view key, std::string_view value, std::string& field,
             std::string& error) {
    // The text is stored as it stands, with no conversion that could round it. It is stored even
    // when the check then fails, which does no harm because the caller drops its partial result.
    field = std::string(value);
    return isDecimalNumber(field) ||
           lineError(line.number, "'" + std::string(key) + "' is not a decimal number", error);
}

// A formula key that must name the Mandelbrot set's: `wanted` as a whole
// number.
bool mandelbrotOnly(const TextLine& line, std::string_view key, std::string_view value,
                    long long wanted, std::string& error) {
    long long number = 0;
    if (parseInteger(value, number) && number == wanted)
        return true;
    // At most 40 characters of the value are quoted, which keeps the error short. `Power: 3` gives
    // "'Power' is 3: only 2, the Mandelbrot set z^2 + c, is drawn here".
    return lineError(line.number,
                     "'" + std::string(key) + "' is " + std::string(value.substr(0, 40)) +
                         ": only " + std::to_string(wanted) +
                         ", the Mandelbrot set z^2 + c, is drawn here",
                     error);
}

bool applyKey(const TextLine& line, std::string_view key, std::string_view value, KfrLocation& out,
              std::string& error) {
    PreciseView& l = out.location.view;
    ViewFields& seen = out.location.given;
    if (key == "Re")
        return once(seen.centerX, line.number, key, error) &&
               decimal(line, key, value, l.centerX, error);
    if (key == "Im")
        return once(seen.centerY, line.number, key, error) &&
               decimal(line, key, value, l.centerY, error);
    if (key == "Zoom")
        return once(seen.extent, line.number, key, error) &&
               decimal(line, key, value, l.zoom, error) &&
               (isPositiveDecimal(l.zoom) ||
                lineError(line.number, "'Zoom' must be above 0", error));
    if (key == "Iterations") {
        long long limit = 0;
        // The limit is assigned inside the condition, after the tests, so 0 or a malformed number
        // leaves the field as it was.
        return once(seen.fixedIterations, line.number, key, error) &&
               ((parseInteger(value, limit) && limit > 0 && (l.fixedIterations = limit, true)) ||
                lineError(line.number, "'Iterations' is not a whole number from 1 on", error));
    }
    if (key == "Colors")
        // The gradient reader checks the colours themselves.
        return once(out.colours, line.number, key, error);
    if (key == "FractalType")
        return mandelbrotOnly(line, key, value, 0, error);
    if (key == "Power")
        return mandelbrotOnly(line, key, value, 2, error);
    return true;
}

} // namespace

bool looksLikeKfr(const std::string& text) {
    LineReader lines(withoutMark(text));
    TextLine line;
    while (lines.next(line)) {
        const std::string_view content = trimmed(line.text);
        // The first line with content decides, whatever follows. `real = -0.75` has no colon,
        // hence no key, and the answer is false.
        if (!content.empty() && content[0] != '#')
            return !keyOf(content).empty();
    }
    return false;
}

bool parseKfrLocation(const std::string& text, KfrLocation& out, std::string& error) {
    LineReader lines(withoutMark(text));
    TextLine line;
    KfrLocation read;
    // A .kfr's extent is its Zoom alone.
    read.location.view.viewWidth.clear();
    while (lines.next(line)) {
        const std::string_view content = trimmed(line.text);
        const std::string_view key = keyOf(content);
        // The key starts the trimmed line, so one more character skips the colon. `Zoom:` with
        // nothing after it gives an empty value, which the decimal check refuses.
        if (!key.empty() &&
            !applyKey(line, key, trimmed(content.substr(key.size() + 1)), read, error))
            return false;
    }
    if (!reachedEnd(lines, error))
        return false;
    std::string missing;
    const ViewFields& seen = read.location.given;
    const std::pair<bool, const char*> needed[] = {
        {seen.centerX, "Re"}, {seen.centerY, "Im"}, {seen.extent, "Zoom"}};
    // Collects the missing keys in table order: a file with only `Im` gives "no Re, Zoom: ...".
    for (const auto& [given, key] : needed)
        if (!given)
            missing += (missing.empty() ? "" : ", ") + std::string(key);
    if (!missing.empty()) {
        error = "no " + missing + ": a .kfr location needs Re and Im (its centre) and Zoom";
        return false;
    }
    out = read;
    return true;
}
