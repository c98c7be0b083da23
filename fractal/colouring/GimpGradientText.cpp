// Reads GIMP's gradient files (.ggr): the magic line, an optional name, the segment count and segments that tile [0, 1].
#include "fractal/colouring/GimpGradient.h"

#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"

#include <algorithm>

namespace {

// GIMP writes positions with six decimals, so neighbours may differ by
// rounding; anything more is a gap or an overlap.
constexpr double tilingTolerance = 1e-6;

// Fields 0 to 10: left, middle, right, then the two colours as RGBA. Alpha
// is read and checked but not kept: a gradient here colours opaque texels.
constexpr std::size_t realFields = 11;

bool parseUnit(std::string_view field, double& value) {
    return parseReal(field, value) && value >= 0.0 && value <= 1.0;
}

bool parseChoice(std::string_view field, long long high, int& value) {
    long long v = 0;
    if (!parseInteger(field, v) || v < 0 || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A field quoted in a message, cut short: it may be a megabyte long.
std::string quoted(std::string_view field) { return "'" + std::string(field.substr(0, 40)) + "'"; }

bool parseReals(const TextLine& line, const std::vector<std::string_view>& fields,
                double (&v)[realFields], std::string& error) {
    for (std::size_t i = 0; i < realFields; ++i)
        if (!parseUnit(fields[i], v[i]))
            return lineError(line.number,
                             "field " + std::to_string(i + 1) + " (" + quoted(fields[i]) +
                                 ") is not a number from 0 to 1",
                             error);
    return true;
}

// The blend function, the colouring and, if given, the two colour types
// (stored, foreground, background and their transparent forms, 0 to 4):
// without a foreground and a background to stand for, the stored colours
// are the ones used.
bool parseChoices(const TextLine& line, const std::vector<std::string_view>& fields,
                  GimpSegment& segment, std::string& error) {
    int blend = 0, colouring = 0, type = 0;
    if (!parseChoice(fields[11], 5, blend))
        return lineError(line.number, "the blend function is not 0 to 5", error);
    if (!parseChoice(fields[12], 2, colouring))
        return lineError(line.number, "the colouring is not 0 to 2", error);
    for (std::size_t i = 13; i < fields.size(); ++i)
        if (!parseChoice(fields[i], 4, type))
            return lineError(line.number, "a colour type is not 0 to 4", error);
    segment.blend = static_cast<SegmentBlend>(blend);
    segment.colouring = static_cast<SegmentColouring>(colouring);
    return true;
}

bool parseSegment(const TextLine& line, GimpSegment& segment, std::string& error) {
    const std::vector<std::string_view> fields = fieldsOf(line.text);
    if (fields.size() != 13 && fields.size() != 15)
        return lineError(line.number,
                         "expected 13 or 15 fields for a segment, found " +
                             std::to_string(fields.size()),
                         error);
    double v[realFields];
    if (!parseReals(line, fields, v, error) || !parseChoices(line, fields, segment, error))
        return false;
    segment.left = v[0];
    segment.middle = v[1];
    segment.right = v[2];
    segment.leftColour = {static_cast<float>(v[3]), static_cast<float>(v[4]),
                          static_cast<float>(v[5])};
    segment.rightColour = {static_cast<float>(v[7]), static_cast<float>(v[8]),
                           static_cast<float>(v[9])};
    return true;
}

// The segment begins where the one before it ends (the first at 0), and
// holds its middle point.
bool checkTiling(const GimpSegment& segment, double start, int line, std::string& error) {
    if (segment.left < start - tilingTolerance || segment.left > start + tilingTolerance)
        return lineError(line,
                         "the segment begins at " + std::to_string(segment.left) +
                             ", not where the one before ends (" + std::to_string(start) + ")",
                         error);
    if (segment.right < segment.left - tilingTolerance)
        return lineError(line, "the segment ends before it begins", error);
    if (segment.middle < segment.left - tilingTolerance ||
        segment.middle > segment.right + tilingTolerance)
        return lineError(line, "the middle point lies outside the segment", error);
    return true;
}

// Closes the gaps of rounding, so that the segments tile [0, 1] exactly and
// a search by position sees them in order.
void snap(GimpSegment& segment, double start, bool last) {
    segment.left = start;
    segment.right = last ? 1.0 : std::max(segment.right, start);
    segment.middle = std::clamp(segment.middle, segment.left, segment.right);
}

bool readCount(LineReader& lines, int& count, std::string& error) {
    TextLine line;
    if (!lines.next(line))
        return missingLine(lines, "the segment count", error);
    if (startsWith(line.text, "Name:") && !lines.next(line))
        return missingLine(lines, "the segment count", error);
    long long n = 0;
    if (!parseInteger(trimmed(line.text), n) || n < 1 ||
        n > static_cast<long long>(maxGradientStops))
        return lineError(line.number,
                         "the segment count is not a whole number from 1 to " +
                             std::to_string(maxGradientStops),
                         error);
    count = static_cast<int>(n);
    return true;
}

bool readSegments(LineReader& lines, int count, GimpGradient& gradient, std::string& error) {
    double start = 0.0;
    for (int k = 1; k <= count; ++k) {
        TextLine line;
        if (!lines.next(line))
            return missingLine(
                lines, "segment " + std::to_string(k) + " of " + std::to_string(count), error);
        GimpSegment segment;
        if (!parseSegment(line, segment, error) || !checkTiling(segment, start, line.number, error))
            return false;
        if (k == count && segment.right < 1.0 - tilingTolerance)
            return lineError(line.number, "the last segment ends before 1", error);
        snap(segment, start, k == count);
        gradient.segments.push_back(segment);
        start = segment.right;
    }
    return true;
}

// Blank lines may follow the segments; anything else means the count is wrong.
bool checkEnd(LineReader& lines, int count, std::string& error) {
    TextLine line;
    while (lines.next(line))
        if (!trimmed(line.text).empty())
            return lineError(line.number,
                             "more segments than the count (" + std::to_string(count) + ") says",
                             error);
    return reachedEnd(lines, error);
}

// GIMP's own blends and colour spaces are kept by sampling the segments,
// not by stops between their ends.
bool readGimpGradient(std::string_view text, const std::string& name, Gradient& out,
                      std::string& error) {
    GimpGradient gimp;
    if (!parseGimpGradient(text, gimp, error))
        return false;
    out = Gradient::sampled(name, [&gimp](double x) { return gimp.colourAt(x); });
    return true;
}

} // namespace

bool parseGimpGradient(std::string_view text, GimpGradient& out, std::string& error) {
    LineReader lines(text);
    TextLine first;
    if (!lines.next(first))
        return missingLine(lines, "'GIMP Gradient'", error);
    if (trimmed(first.text) != "GIMP Gradient")
        return lineError(1, "expected 'GIMP Gradient'", error);
    int count = 0;
    GimpGradient read;
    if (!readCount(lines, count, error) || !readSegments(lines, count, read, error) ||
        !checkEnd(lines, count, error))
        return false;
    out = std::move(read);
    return true;
}

extern const GradientFormat gimpGradientFormat = {"ggr", ".ggr", readGimpGradient};
