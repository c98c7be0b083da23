// The controls, as the help overlay lists them.
#include "display/HelpText.h"

// Short enough that a line fits an 800-pixel window in the 8 x 13 font.
const HelpLine helpLines[] = {
    {"left or middle button", "zoom in 2x about the pointer"},
    {"right button, Shift+button", "zoom out 2x about the pointer"},
    {"mouse wheel", "zoom in / out about the pointer"},
    {"arrow keys", "pan by a quarter of the view"},
    {"Page Up", "next colouring mode (8)"},
    {"Page Down", "next palette (grey, HSV, RGB)"},
    {"c", "next named colouring, then the modes again"},
    {"g", "named colouring: next gradient"},
    {"[ ]", "named colouring: density down / up"},
    {", .", "named colouring: offset back / on"},
    {"y", "named colouring: colour cycling on or off"},
    {"; '", "named colouring: turn the light either way"},
    {"Home", "back to the whole Mandelbrot set"},
    {"j", "Julia set of the centre, and back"},
    {"n", "nearest minibrot: halfway, then all the way"},
    {"f", "full screen on or off"},
    {"s", "statistics panel"},
    {"a", "antialiasing of the picture at rest, on or off"},
    {"+ or =, -", "deep views: double or halve the iterations"},
    {"p", "save the window as snap_<w>_x_<h>_<n>.png"},
    {"l", "save the location as location_<n>.txt"},
    {"h, F1", "this help, on or off"},
    {"Escape, Ctrl-C", "quit"},
};
const std::size_t helpLineCount = sizeof helpLines / sizeof helpLines[0];
