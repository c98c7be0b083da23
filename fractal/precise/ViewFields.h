// Which fields of a view a source states itself: a location file, a picture's View text, the command line.
#pragma once

// One flag a field of PreciseView, by its name there: `extent` is its zoom
// or width, `juliaMode` the Julia constant with it; `style` is a mask of
// the colour style's fields (StyleText.h).
struct ViewFields {
    bool centerX = false, centerY = false, extent = false, fixedIterations = false;
    bool colourMode = false, paletteIndex = false, juliaMode = false;
    unsigned style = 0;
};
