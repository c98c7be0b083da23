// Where plain doubles stop giving exact pictures: the point evaluator against the MPFR oracle, width by width.
#include "fractal/Evaluator.h"
#include "fractal/View.h"
#include "tests/support/ExactEscape.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every digit of a double, so that the oracle sees the very view the plain
// evaluator is given.
std::string exactDecimal(double value) {
    // A finite double has at most 767 significant decimal digits, so a precision of 1000 rounds
    // nothing away. %g drops trailing zeros, so 0.5 stays "0.5", and the longest text still fits
    // the buffer.
    char text[1100];
    std::snprintf(text, sizeof text, "%.1000g", value);
    return text;
}

// countsDiffer and setSwapped never count the same sample, and both are counted among
// wellConditioned, itself a part of sampled.
struct Tally {
    int sampled = 0, wellConditioned = 0, countsDiffer = 0, setSwapped = 0;
};

// Samples the centres of a grid's cells: 32 a side give a stride of 32 and pixels 16, 48, ...
// 1008. samplesPerSide must lie between 1 and 1024, since a larger one makes the stride zero and
// the loops stop advancing.
Tally compare(double centerX, double centerY, double width, int samplesPerSide) {
    View view;
    view.centerX = centerX;
    view.centerY = centerY;
    view.viewWidth = width;
    view.colourMode = static_cast<int>(ColourMode::countCycle);
    const EvalParams params = evalParams(view, view.geometryIn(FrameSize{1024, 1024}));
    const ExactView exact{exactDecimal(centerX),
                          exactDecimal(centerY),
                          exactDecimal(width),
                          1024,
                          1024,
                          false,
                          "0",
                          "0"};
    const long bits = precisionFor(exact);
    std::vector<double> ox(orbitCapacity), oy(orbitCapacity);
    // A 2^-32 part of a pixel; added to a column below 1024 it needs 42 bits, so the sum is exact
    // in a double.
    const double nudge = std::ldexp(1.0, -32);
    Tally t;
    const int stride = 1024 / samplesPerSide;
    for (int row = stride / 2; row < 1024; row += stride)
        for (int column = stride / 2; column < 1024; column += stride) {
            ++t.sampled;
            const ExactEscape e = exactEscape(exact, column, row, params.maxIterations, bits);
            const ExactEscape moved =
                exactEscape(exact, column + nudge, row + nudge, params.maxIterations, bits);
            // Where the oracle's own answer changes under so small a move, a disagreement would
            // say nothing about plain doubles, so the sample is left out.
            if (moved.escaped != e.escaped || moved.n != e.n)
                continue;
            ++t.wellConditioned;
            const EscapeOutcome plain = escapeTime(params, column, row, ox.data(), oy.data());
            if (plain.escaped != e.escaped)
                ++t.setSwapped;
            else if (plain.escaped && plain.n != e.n)
                ++t.countsDiffer;
        }
    return t;
}

} // namespace

int main() {
    struct Centre {
        const char* name;
        double x, y;
    } centres[] = {
        {"seahorse", -0.743643887037151, 0.131825904205330},
        {"elephant", 0.2925755, -0.0149977},
        {"needle", -1.7497591451303665, 0.0000000000000001},
        {"spiral", -0.7746806106269039, -0.1374168856037867},
        {"valley", -0.088, 0.654},
    };
    std::printf("%-9s %8s %8s %8s %8s %8s\n", "centre", "width", "sampled", "exact-ok", "differ",
                "swapped");
    for (const Centre& c : centres)
        for (int decade = 4; decade <= 15; ++decade)
            for (const double mantissa : {1.0, 0.3}) {
                // Widths run 1e-4, 3e-5, 1e-5, ... down to 3e-16, two for each decade.
                const double width = mantissa * std::pow(10.0, -decade);
                const Tally t = compare(c.x, c.y, width, 32);
                std::printf("%-9s %8.1e %8d %8d %8d %8d\n", c.name, width, t.sampled,
                            t.wellConditioned, t.countsDiffer, t.setSwapped);
                std::fflush(stdout);
            }
    return 0;
}
