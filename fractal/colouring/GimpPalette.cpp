// Reads GIMP's palette files (.gpl) as a list of colours.
#include "fractal/colouring/ColourLists.h"

#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"

namespace {

// GIMP's own upper limit of columns.
constexpr long long maxColumns = 256;

bool parseColourLine(const TextLine& line, std::vector<SrgbColour>& colours, std::string& error) {
    const std::vector<std::string_view> fields = fieldsOf(line.text);
    int rgb[3] = {0, 0, 0};
    // Whatever follows the three numbers is the colour's name.
    if (fields.size() < 3 || !parseByte(fields[0], rgb[0]) || !parseByte(fields[1], rgb[1]) ||
        !parseByte(fields[2], rgb[2]))
        return lineError(line.number, "expected 'R G B [name]' with R, G and B from 0 to 255",
                         error);
    // Checked before the append, so a palette of exactly maxGradientStops colours passes and the
    // next colour line fails.
    if (colours.size() >= maxGradientStops)
        return lineError(line.number, "more than " + std::to_string(maxGradientStops) + " colours",
                         error);
    colours.push_back(colourOfBytes(rgb[0], rgb[1], rgb[2]));
    return true;
}

// Sorts one line by its start. Blank lines, comments and the two header keywords add no colour and
// return true; they are accepted anywhere after the first line, not just at the top.
bool parseLine(const TextLine& line, std::vector<SrgbColour>& colours, std::string& error) {
    const std::string_view text = trimmed(line.text);
    if (text.empty() || text[0] == '#' || startsWith(text, "Name:"))
        return true;
    if (startsWith(text, "Columns:")) {
        long long columns = 0;
        // The 8 is the length of "Columns:", so "Columns: 16" leaves " 16", trimmed to 16. The
        // number is checked but not kept, as it has no bearing on the colours.
        if (!parseInteger(trimmed(text.substr(8)), columns) || columns < 0 || columns > maxColumns)
            return lineError(line.number,
                             "the columns are not a whole number from 0 to " +
                                 std::to_string(maxColumns),
                             error);
        return true;
    }
    return parseColourLine(line, colours, error);
}

bool readGimpPalette(std::string_view text, const std::string& name, Gradient& out,
                     std::string& error) {
    std::vector<SrgbColour> colours;
    if (!parseGimpPalette(text, colours, error))
        return false;
    out = blendedColours(name, colours);
    return true;
}

} // namespace

// Colours gather in a local list and move to the caller's only at the end, so a failure at any
// line leaves `colours` as it was.
bool parseGimpPalette(std::string_view text, std::vector<SrgbColour>& colours, std::string& error) {
    LineReader lines(text);
    TextLine line;
    if (!lines.next(line))
        return missingLine(lines, "'GIMP Palette'", error);
    if (trimmed(line.text) != "GIMP Palette")
        return lineError(1, "expected 'GIMP Palette'", error);
    std::vector<SrgbColour> read;
    while (lines.next(line))
        if (!parseLine(line, read, error))
            return false;
    // The loop also stops if the reader gives up early; this tells that from the true end of the
    // text.
    if (!reachedEnd(lines, error))
        return false;
    // A file of headers and comments alone gets this far without an error.
    if (read.empty()) {
        error = "no colours";
        return false;
    }
    colours = std::move(read);
    return true;
}

// A const at namespace scope is private to its file unless declared extern.
extern const GradientFormat gimpPaletteFormat = {"gpl", ".gpl", readGimpPalette};
