// Reads our own gradient text, a stop a line, the format of every file of no other's extension; and lays palettes out as evenly spaced stops.
#include "fractal/colouring/ColourLists.h"

#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"
#include "fractal/colouring/HexColour.h"

namespace {

bool parseHexStop(std::string_view field, SrgbColour& colour) {
    unsigned char rgb[3];
    if (!parseHexColour(field, rgb))
        return false;
    colour = colourOfBytes(rgb[0], rgb[1], rgb[2]);
    return true;
}

bool parseByteColour(std::string_view red, std::string_view green, std::string_view blue,
                     SrgbColour& colour) {
    int r = 0, g = 0, b = 0;
    if (!parseByte(red, r) || !parseByte(green, g) || !parseByte(blue, b))
        return false;
    colour = colourOfBytes(r, g, b);
    return true;
}

bool parseStop(const TextLine& line, ColourStop& stop, std::string& error) {
    const std::vector<std::string_view> fields = fieldsOf(line.text);
    if (fields.size() != 2 && fields.size() != 4)
        return lineError(line.number, "expected 'POSITION #rrggbb' or 'POSITION R G B'", error);
    if (!parseReal(fields[0], stop.position) || stop.position < 0.0 || stop.position >= 1.0)
        return lineError(line.number, "the position is not a number from 0 to below 1", error);
    const bool read = fields.size() == 2
                          ? parseHexStop(fields[1], stop.colour)
                          : parseByteColour(fields[1], fields[2], fields[3], stop.colour);
    return read || lineError(line.number,
                             fields.size() == 2 ? "the colour is not #rrggbb"
                                                : "R, G and B are not whole numbers from 0 to 255",
                             error);
}

bool readStopList(std::string_view text, const std::string& name, Gradient& out,
                  std::string& error) {
    std::vector<ColourStop> stops;
    if (!parseStopList(text, stops, error))
        return false;
    out = Gradient::throughStops(name, std::move(stops));
    return true;
}

} // namespace

bool parseStopList(std::string_view text, std::vector<ColourStop>& stops, std::string& error) {
    LineReader lines(text);
    TextLine line;
    std::vector<ColourStop> read;
    while (lines.next(line)) {
        const std::string_view content = trimmed(line.text);
        if (content.empty() || content[0] == ';')
            continue;
        if (read.size() >= maxGradientStops)
            return lineError(line.number,
                             "more than " + std::to_string(maxGradientStops) + " stops", error);
        ColourStop stop{};
        if (!parseStop(line, stop, error))
            return false;
        read.push_back(stop);
    }
    if (!reachedEnd(lines, error))
        return false;
    if (read.empty()) {
        error = "no stops";
        return false;
    }
    stops = std::move(read);
    return true;
}

std::vector<ColourStop> evenlySpaced(const std::vector<SrgbColour>& colours) {
    std::vector<ColourStop> stops;
    stops.reserve(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k)
        stops.push_back({static_cast<double>(k) / static_cast<double>(colours.size()), colours[k]});
    return stops;
}

SrgbColour colourOfBytes(int red, int green, int blue) {
    return {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
            static_cast<float>(blue) / 255.0f};
}

// A palette's colours blend into one another (in OKLab, through
// throughStops) rather than forming bands: a continuous count should give a
// continuous colour, and equal steps in OKLab look equal, so no part of the
// cycle turns abruptly or muddy between two key colours.
Gradient blendedColours(const std::string& name, const std::vector<SrgbColour>& colours) {
    return Gradient::throughStops(name, evenlySpaced(colours));
}

// Any file of no other format's extension.
extern const GradientFormat stopListFormat = {
    nullptr, "a stop a line, \"POSITION #rrggbb\" or \"POSITION R G B\"", readStopList};
