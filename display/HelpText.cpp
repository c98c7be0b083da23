// The controls, as the help overlay and the viewer's --help list them.
#include "display/HelpText.h"

#include "fractal/ColourNames.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"

#include <algorithm>
#include <cstring>

// Inputs stay short: beside them an action has room even in a 320-pixel
// window. Longer actions are wrapped where they are shown.
const HelpLine helpLines[] = {
    {"left click", "zoom in 2x toward the pointer"},
    {"right click", "zoom out 2x (Shift+click too)"},
    {"mouse wheel", "zoom in / out about the pointer"},
    {"arrow keys", "pan by a quarter of the view"},
    {"Home", "back to the whole Mandelbrot set"},
    {"Page Up", "next colouring mode:", HelpNames::colourModes},
    {"Page Down", "next palette:", HelpNames::palettes},
    {"j", "Julia set of the centre, and back"},
    {"n", "nearest minibrot: halfway, then all the way"},
    {"f", "full screen on or off"},
    {"s", "statistics panel"},
    {"p", "save the window as snap_<w>_x_<h>_<n>.png"},
    {"l", "save the location as location_<n>.txt"},
    {"Esc, Ctrl-C", "quit"},
    {"h, F1", "this help, on or off"},
    {"+ or =, -", "double or halve the iterations"},
    {"a", "antialiasing of the picture at rest, on or off"},
    {"c", "next named colouring, then the modes again"},
    {"g", "named colouring: next gradient"},
    {"[ ]", "named colouring: density down / up"},
    {", .", "named colouring: offset back / on"},
    {"y", "named colouring: colour cycling on or off"},
    {"; '", "named colouring: turn the light either way"},
};
const std::size_t helpLineCount = sizeof helpLines / sizeof helpLines[0];

namespace {

// Slashes, not commas: some names hold a comma ("count, evens by 4").
std::string joined(const char* (*name)(int), int count) {
    std::string list;
    for (int k = 0; k < count; ++k)
        list += std::string(k == 0 ? " " : " / ") + name(k);
    return list;
}

} // namespace

std::string helpAction(const HelpLine& line) {
    switch (line.names) {
    case HelpNames::colourModes: return line.action + joined(colourModeName, colourModeCount);
    case HelpNames::palettes: return line.action + joined(paletteName, paletteCount);
    case HelpNames::none: break;
    }
    return line.action;
}

std::size_t helpInputWidth() {
    std::size_t widest = 0;
    for (std::size_t k = 0; k < helpLineCount; ++k)
        widest = std::max(widest, std::strlen(helpLines[k].input));
    return widest;
}
