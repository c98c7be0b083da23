// The colourings and gradients there are to choose from, as the renderer's help lists them, read from their tables.
#pragma once

#include <string>

// The stage's own colourings with their summaries, then the palette modes'
// names: "smooth (...), ... or phase (...); a mode's name (flat, ...) is
// that mode". One paragraph, for the help to wrap.
std::string colouringChoices();

// The built-in gradients, the default first, then the formats' summaries:
// "a built-in gradient (classic, the default, ...) or a file: .ggr, ...".
std::string gradientChoices();
