// The help overlay fitted to the room a window leaves it, apart from any drawing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A line of text at a glyph cell, counted from the text area's top-left.
struct PlacedLine {
    int column, row;
    std::string text;
};

struct HelpPage {
    int columns = 0, rows = 0; // the cells its lines take
    std::size_t controlsShown = 0;
    std::vector<PlacedLine> lines;
};

// The title and the controls in at most `columns` x `rows` glyph cells, each
// action beside its input and wrapped at spaces. The controls stand in one
// column, or in two side by side when one would leave some out; those that
// still do not fit are left out, and a last line says how many more
// fractal-viewer --help lists. No room for the title: an empty page.
HelpPage layOutHelp(int columns, int rows);

// Every control for a text `columns` wide, as --help lists them.
std::vector<std::string> controlsText(int columns);

// The box of the overlay in pixels and its page: at the window's right,
// between `top` and `bottom` (y), a margin from each, and the text a padding
// inside the box.
struct HelpBox {
    int left, top, width, height;
    int textLeft, textTop; // the top-left of the page's first cell
    HelpPage page;
};
HelpBox placeHelp(int windowWidth, int top, int bottom);

// The 8 x 13 font's cell, and where a line's baseline lies in it.
constexpr int helpGlyphWidth = 8;
constexpr int helpLineHeight = 13;
constexpr int helpBaseline = 10;
