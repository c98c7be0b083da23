// The one list of colourings: the order the help names them in and the viewer's c steps through.
#include "fractal/colouring/Colourings.h"

// Each of the stage's own is defined, with its colour function, in a file
// of its own under colourings/. They are listed here, not registered from
// their files, since the linker leaves out of a program any object of a
// static library that nothing refers to.
extern const Colouring smoothColouring, distanceColouring, reliefColouring, outlineColouring,
    phaseColouring;

const std::vector<Colouring>& colourings() {
    static const std::vector<Colouring> table = {
        {"flat", "palette mode 0: one colour for every escape", 0, nullptr, 0},
        {"parity", "palette mode 1: black or the second colour by the count's parity", 0, nullptr,
         1},
        {"count-cycle", "palette mode 2: the count cycling through the palette", 0, nullptr, 2},
        {"smoothed-count", "palette mode 3: the count smoothed by |z|", 0, nullptr, 3},
        {"limit-share", "palette mode 4: the count as a share of the limit", 0, nullptr, 4},
        {"odd-even-4", "palette mode 5: the count, even counts 4 entries on", 0, nullptr, 5},
        {"odd-even-32", "palette mode 6: the count, even counts 32 entries on", 0, nullptr, 6},
        {"distance-estimate", "palette mode 7: the boundary by the distance estimate", 0, nullptr,
         7},
        smoothColouring,
        distanceColouring,
        reliefColouring,
        outlineColouring,
        phaseColouring,
    };
    return table;
}
