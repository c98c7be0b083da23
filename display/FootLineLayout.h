// The line at the foot of the window fitted to the window's width, apart from any drawing.
#pragma once

#include <string>
#include <vector>

// `text` in at most `lines` lines of at most `columns` glyphs (at least
// one), broken at spaces where it can be. A word longer than a line is cut
// where the line ends, and what the last line has no room for is left out.
std::vector<std::string> fitFootLine(const std::string& text, int columns, int lines);
