// The renderer's view options on the viewer's command line.
#pragma once

#include "fractal/precise/PreciseView.h"

#include <string>

// Takes the view options (--center-x, --center-y, --view-width, --zoom,
// --julia, --mode, --palette, --iterations, --location, as "--name=value"
// or "--name value") out of argv, so that the toolkit and the full-screen
// rule see only the rest. --width and --height, which a snapshot's View
// text carries for the renderer, are taken too and leave the window as it
// is. The colour style's options (--colouring, --gradient, ...) are view
// options too. Returns false with a one-line `error` for any other long
// option, a bad value or a gradient file that cannot be read; `given` says
// whether there was any view option.
bool takeViewArguments(int& argc, char** argv, PreciseView& view, bool& given,
                       std::string& error);
