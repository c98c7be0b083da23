// What the gradient readers share: the text cut into numbered lines, fields and numbers, and their limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Caps that keep a hostile file from taking much memory or time: no real
// gradient comes near them (GIMP's own have at most a few dozen segments).
constexpr std::size_t maxGradientStops = 65536;
// Long enough for a .kfr Colors line of maxGradientStops colours.
constexpr std::size_t maxGradientLineBytes = std::size_t{1} << 20;
// Room for maxGradientStops GIMP segments; it also keeps line numbers
// well inside an int.
constexpr std::size_t maxGradientTextBytes = std::size_t{32} << 20;

// One line of the text, without its line end (LF or CRLF); number from 1.
struct TextLine {
    int number = 0;
    std::string_view text;
};

// The text's lines one at a time, so that a file of a million empty lines
// costs no list of them. A final line end starts no further line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest(text) {}

    // The next line; false at the end of the text, or at a line longer than
    // maxGradientLineBytes, after which failed() holds and error() says so.
    bool next(TextLine& line);
    // The number of the last line read, 0 before the first.
    int lineNumber() const { return number; }
    bool failed() const { return !why.empty(); }
    const std::string& error() const { return why; }

private:
    std::string_view rest;
    int number = 0;
    std::string why;
};

// The line without blanks (spaces, tabs) at either end.
std::string_view trimmed(std::string_view s);

// The line's fields, split at runs of blanks.
std::vector<std::string_view> fieldsOf(std::string_view s);

// Whether `s` begins with `prefix`.
bool startsWith(std::string_view s, std::string_view prefix);

// Whole-field numbers: no sign other than a minus, no blanks, finite.
bool parseReal(std::string_view field, double& value);
bool parseInteger(std::string_view field, long long& value);
// An integer from 0 to 255.
bool parseByte(std::string_view field, int& value);

// Why the reader gave no further line where `expected` was due: a line
// too long, or the end of the text. Sets `error` and returns false.
bool missingLine(const LineReader& lines, const std::string& expected, std::string& error);

// After next() gave false: true at the end of the text, else false with
// the reader's error.
bool reachedEnd(const LineReader& lines, std::string& error);

// Sets `error` to "line N: why" and returns false.
bool lineError(int line, const std::string& why, std::string& error);
