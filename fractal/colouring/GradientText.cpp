// Cuts gradient files into numbered lines and fields, and reads their numbers without regard to locale.
#include "fractal/colouring/GradientText.h"

#include <charconv>
#include <cmath>

namespace {

// Supplies the gradient readers with lines, fields and numbers, the first two as views into the
// caller's text, which must outlive them. A reader calls next() until it gives false, then
// reachedEnd() to tell the end of the text from an overlong line, or missingLine() where a further
// line was due. The error helpers fill the message and return false, so a caller can return their
// result directly.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

template <typename Number> bool parseWhole(std::string_view field, Number& value) {
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12px" is
    // refused, as is a value out of the type's range.
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

bool LineReader::next(TextLine& line) {
    if (rest.empty() || failed())
        return false;
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos)
        end = rest.size();
    ++number;
    // Measured before a carriage return is dropped, so that byte counts. The message goes into
    // `why`, which makes failed() hold and stops later calls.
    if (end > maxGradientLineBytes)
        return lineError(number, "longer than " + std::to_string(maxGradientLineBytes) + " bytes",
                         why);
    line = {number, rest.substr(0, end)};
    if (!line.text.empty() && line.text.back() == '\r')
        line.text.remove_suffix(1);
    // A last line without a newline has end == rest.size(), where skipping one more would pass the
    // end of the view.
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> fieldsOf(std::string_view s) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && !isBlank(s[i]))
            ++i;
        // Blanks at the end of the text leave an empty run here, which is no field.
        if (i > start)
            fields.push_back(s.substr(start, i - start));
    }
    return fields;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool parseReal(std::string_view field, double& value) {
    // from_chars reads "inf" and "nan" as doubles; isfinite turns them away.
    return parseWhole(field, value) && std::isfinite(value);
}

bool parseInteger(std::string_view field, long long& value) { return parseWhole(field, value); }

bool parseByte(std::string_view field, int& value) {
    return parseWhole(field, value) && value >= 0 && value <= 255;
}

bool lineError(int line, const std::string& why, std::string& error) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool missingLine(const LineReader& lines, const std::string& expected, std::string& error) {
    if (lines.failed()) {
        error = lines.error();
        return false;
    }
    return lineError(lines.lineNumber() + 1, "expected " + expected, error);
}

bool reachedEnd(const LineReader& lines, std::string& error) {
    if (lines.failed())
        error = lines.error();
    return !lines.failed();
}
