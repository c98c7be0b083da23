// Tabulates cyclic gradients: through stops interpolated in OKLab, or sampled from a colour function.
#include "fractal/colouring/Gradient.h"

#include "fractal/colouring/OkLab.h"

#include <algorithm>
#include <cmath>

namespace {

struct LabStop {
    double position;
    OkLab colour;
};

float held(float c) { return std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f); }

LinearColour held(const LinearColour& c) { return {held(c.red), held(c.green), held(c.blue)}; }

SrgbColour held(const SrgbColour& c) { return {held(c.red), held(c.green), held(c.blue)}; }

// Positions count modulo 1, so that a stop at 1 is the stop at 0.
double wrapped(double position) {
    if (!std::isfinite(position))
        return 0.0;
    const double f = position - std::floor(position);
    return f < 1.0 ? f : 0.0;
}

// In order of position; stops at equal positions keep their given order,
// which makes the hard edge between them.
std::vector<LabStop> labStops(const std::vector<ColourStop>& stops) {
    std::vector<LabStop> lab;
    lab.reserve(stops.size());
    for (const ColourStop& stop : stops)
        lab.push_back({wrapped(stop.position), toOkLab(toLinear(held(stop.colour)))});
    std::stable_sort(lab.begin(), lab.end(),
                     [](const LabStop& x, const LabStop& y) { return x.position < y.position; });
    return lab;
}

// The colour at p in [0, 1) between the last stop at or before p and the
// one after it; the gap after the last stop runs to the first one moved
// on by a whole cycle, and the part before the first stop is that gap too.
OkLab interpolated(const std::vector<LabStop>& stops, double p) {
    const auto after = std::upper_bound(stops.begin(), stops.end(), p,
                                        [](double q, const LabStop& s) { return q < s.position; });
    LabStop from = after == stops.begin() ? stops.back() : *(after - 1);
    LabStop to = after == stops.end() ? stops.front() : *after;
    if (after == stops.begin())
        from.position -= 1.0;
    if (after == stops.end())
        to.position += 1.0;
    // from <= p < to, so the span is never 0, hard edge or not.
    return mixed(from.colour, to.colour, (p - from.position) / (to.position - from.position));
}

double positionOf(std::size_t entry) {
    return static_cast<double>(entry) / static_cast<double>(Gradient::tableSize);
}

} // namespace

Gradient Gradient::throughStops(std::string name, std::vector<ColourStop> stops) {
    Gradient gradient;
    gradient.label = std::move(name);
    if (stops.empty())
        return gradient;
    const std::vector<LabStop> lab = labStops(stops);
    gradient.table.resize(tableSize);
    for (std::size_t k = 0; k < gradient.table.size(); ++k)
        gradient.table[k] = held(fromOkLab(interpolated(lab, positionOf(k))));
    return gradient;
}

Gradient Gradient::sampled(std::string name, const std::function<SrgbColour(double)>& colourAt) {
    Gradient gradient;
    gradient.label = std::move(name);
    gradient.table.resize(tableSize);
    for (std::size_t k = 0; k < gradient.table.size(); ++k)
        gradient.table[k] = toLinear(held(colourAt(positionOf(k))));
    return gradient;
}

LinearColour Gradient::between(double position) const {
    if (table.empty())
        return {};
    if (!std::isfinite(position))
        return table[0];
    const double scaled = (position - std::floor(position)) * tableSize;
    const double below = std::floor(scaled);
    const auto k = static_cast<std::size_t>(below) % table.size();
    const float t = static_cast<float>(scaled - below);
    const LinearColour& a = table[k];
    const LinearColour& b = table[(k + 1) % table.size()];
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

LinearColour Gradient::at(double position) const {
    if (table.empty())
        return {};
    // frac() then the nearest entry; the last half entry rounds to the
    // table's end, which is its start again. A NaN or infinite position
    // has no fraction and reads entry 0, and so does a position so large
    // that a double holds no fraction of it.
    if (!std::isfinite(position))
        return table[0];
    const double f = position - std::floor(position);
    const auto nearest = static_cast<std::size_t>(f * tableSize + 0.5);
    return table[nearest < table.size() ? nearest : 0];
}
