// Reads the key colours of a .kfr parameter file: its Colors line, blue, green and red to a colour.
#include "fractal/colouring/ColourLists.h"

#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"

namespace {

// The values between commas; one final comma after the last value is
// allowed, as writers of such lists often leave one.
std::vector<std::string_view> commaSeparated(std::string_view s) {
    std::vector<std::string_view> values;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string_view::npos)
            comma = s.size();
        values.push_back(trimmed(s.substr(start, comma - start)));
        start = comma + 1;
    }
    if (values.size() > 1 && values.back().empty())
        values.pop_back();
    return values;
}

// The order within a triple is blue, green, red, as the format is
// described. It is not checked against a file that a known program wrote
// (we keep no such files), so it rests on that description alone.
bool parseColors(const TextLine& line, std::string_view value, std::vector<SrgbColour>& colours,
                 std::string& error) {
    const std::vector<std::string_view> values = commaSeparated(value);
    if (values.size() == 1 && values[0].empty())
        return lineError(line.number, "Colors lists no colours", error);
    if (values.size() % 3 != 0)
        return lineError(line.number,
                         "Colors has " + std::to_string(values.size()) +
                             " values, not a multiple of three",
                         error);
    if (values.size() / 3 > maxGradientStops)
        return lineError(line.number, "more than " + std::to_string(maxGradientStops) + " colours",
                         error);
    for (std::size_t i = 0; i < values.size(); i += 3) {
        int bgr[3] = {0, 0, 0};
        for (std::size_t c = 0; c < 3; ++c)
            if (!parseByte(values[i + c], bgr[c]))
                return lineError(line.number,
                                 "Colors value '" + std::string(values[i + c]).substr(0, 40) +
                                     "' is not a whole number from 0 to 255",
                                 error);
        colours.push_back(colourOfBytes(bgr[2], bgr[1], bgr[0]));
    }
    return true;
}

bool readKfrColours(std::string_view text, const std::string& name, Gradient& out,
                    std::string& error) {
    std::vector<SrgbColour> colours;
    if (!parseKfrColours(text, colours, error))
        return false;
    out = blendedColours(name, colours);
    return true;
}

} // namespace

bool parseKfrColours(std::string_view text, std::vector<SrgbColour>& colours, std::string& error) {
    LineReader lines(text);
    TextLine line;
    std::vector<SrgbColour> read;
    bool seen = false;
    while (lines.next(line)) {
        const std::size_t colon = line.text.find(':');
        // Every other key, and any line that is not a key at all, says
        // nothing about colours.
        if (colon == std::string_view::npos || trimmed(line.text.substr(0, colon)) != "Colors")
            continue;
        if (seen)
            return lineError(line.number, "Colors given twice", error);
        seen = true;
        if (!parseColors(line, line.text.substr(colon + 1), read, error))
            return false;
    }
    if (!reachedEnd(lines, error))
        return false;
    if (!seen) {
        error = "no Colors line";
        return false;
    }
    colours = std::move(read);
    return true;
}

extern const GradientFormat kfrColoursFormat = {"kfr", ".kfr (its Colors)", readKfrColours};
