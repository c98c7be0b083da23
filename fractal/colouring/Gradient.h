// Cyclic gradients: a position in [0, 1) to a colour, tabulated for the colouring stage.
#pragma once

#include "fractal/colouring/Colour.h"

#include <functional>
#include <string>
#include <vector>

// A colour at a position of a gradient, position in [0, 1).
struct ColourStop {
    double position;
    SrgbColour colour;
};

// Usage:
//
//     Gradient g = Gradient::throughStops("ember", stops);
//     LinearColour c = g.at(0.25);     // any real: its fractional part counts
//
// A gradient is a table of tableSize colours in linear light, entry k at
// position k / tableSize; at() takes the nearest entry, so a colouring
// reads it at the cost of one multiplication and one load.
class Gradient {
public:
    static constexpr int tableSize = 4096;

    Gradient() = default;

    // Through `stops` (at least one, in any order), cyclic: after the last
    // stop it runs on to the first. Between stops the colour is
    // interpolated in OKLab, where equal steps look equal.
    static Gradient throughStops(std::string name, std::vector<ColourStop> stops);

    // Sampled from a colour function of the position in [0, 1), for a
    // format that interpolates its own way (GIMP's segments).
    static Gradient sampled(std::string name, const std::function<SrgbColour(double)>& colourAt);

    const std::string& name() const { return label; }
    bool empty() const { return table.empty(); }

    LinearColour at(double position) const;
    // Between the two nearest entries, linearly: for outputs finer than a
    // byte a channel, where the table's own steps would show as bands.
    LinearColour between(double position) const;
    // between() where `interpolated`, else at().
    LinearColour at(double position, bool interpolated) const {
        return interpolated ? between(position) : at(position);
    }
    const std::vector<LinearColour>& colours() const { return table; }

private:
    std::string label;
    std::vector<LinearColour> table;
};
