// The viewer's --help: its options, its controls and the names of its colourings.
#include "app/ViewerHelp.h"

#include "display/HelpLayout.h"
#include "fractal/ColourNames.h"
#include "fractal/Evaluator.h"
#include "fractal/Palette.h"

namespace {

// Builds the text that --help prints: a fixed part on usage and options, then the names of the
// modes and palettes, then the window's controls. The names are looked up when the text is built,
// and their lists run to colourModeCount and paletteCount. The numbers in the fixed part are plain
// characters, so the defaults 800 and 600, the limit 1000000 and the ranges 0 to 7 and 0 to 2 have
// to be edited here when the code they describe changes.
const char* const options = R"(Usage: fractal-viewer [OPTION]...
Explores the Mandelbrot set and its Julia sets in a window. Click to zoom in,
right-click to zoom out; h or F1 lists the controls over the picture.

Window:
  -s, --fullscreen, --full-screen
                        start full screen (f leaves it for the window of
                        --width and --height); so does any argument that
                        starts with a single "-" and contains an s, as -fs
      --width=PX        the window's width at start, 1 to 1000000 (default
                        800); a window larger than the screen is made
                        smaller to fit it, keeping its shape
      --height=PX       its height, 1 to 1000000 (default 600)
  -h, --help            show this help and exit

Start view (the default is the whole Mandelbrot set), as fractal-render takes
it, each "--name=value" or "--name value":
      --center-x=X      real part of the centre (default -0.5)
      --center-y=Y      imaginary part of the centre (default 0.000001); it
                        grows downward in the window
      --view-width=W    width of the view in the plane (default 4)
      --zoom=Z          instead of a width: the window's height spans 4/Z
      --julia=RE,IM     the Julia set of the constant RE + IM i
      --location=FILE   a location file (ours or a .kfr), or a PNG or EXR
                        that fractal-render or the p key wrote; the options
                        here override it
      --mode=N          colouring mode 0 to 7 (default 5), named below
      --palette=N       palette 0 to 2 (default 1), named below
      --iterations=N    iteration limit (default: from the width, 160 per
                        decade of zoom, at least 256)
      --colouring=NAME, --gradient=G, --stretch=S, --density=D,
      --offset=O, --light=A,E, --interior=#RRGGBB
                        a named colouring instead of a mode, as
                        fractal-render --help describes it
The View text of a snapshot (the PNG the p key writes) opens here as it is,
window size and all: run it with fractal-viewer in place of fractal-render.

Any other option that starts with "--" (a mistyped --zom=5 as much as
--no-such-option) is refused with one line on standard error and exit status
2 before a window opens, so that it is not taken for a request for full
screen. Arguments that do not start with "--" go to the window toolkit.
)";

// The leading newline leaves a blank line after the options, whose text already ends its own last
// line.
std::string modesText() {
    std::string text = "\nColouring modes (--mode=N, Page Up):\n";
    for (int mode = 0; mode < colourModeCount; ++mode)
        text += "  " + std::to_string(mode) + "  " + colourModeName(mode) + "\n";
    text += "Palettes (--palette=N, Page Down):";
    // The first palette follows the colon after a space, the later ones after a comma, as in "0 A,
    // 1 B, 2 C". The std::string around the choice makes + join text; a bare literal would be a
    // pointer.
    for (int palette = 0; palette < paletteCount; ++palette)
        text += std::string(palette == 0 ? " " : ", ") + std::to_string(palette) + " " +
                paletteName(palette);
    // The loop leaves the palettes' line open; this ends it.
    return text + "\n";
}

} // namespace

std::string viewerHelpText() {
    std::string text = options + modesText() + "\nControls in the window:\n";
    // The 77 asked for here and the two spaces of indent make up the 79 characters the header
    // allows a line.
    for (const std::string& line : controlsText(77))
        text += "  " + line + "\n";
    return text;
}
