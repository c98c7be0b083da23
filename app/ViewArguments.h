// The viewer's own long options and the renderer's view options on its command line.
#pragma once

#include "fractal/precise/PreciseView.h"

#include <string>

// What the command line asks of the viewer besides the toolkit's arguments.
struct ViewerArguments {
    PreciseView view;
    bool viewGiven = false; // any view option
    bool help = false;      // --help or -h: the usage instead of a window
    // --width and --height, which a snapshot's View text carries for the
    // renderer: the window's size at start. 0 where not given.
    int windowWidth = 0, windowHeight = 0;
};

// The sides --width and --height take, as the renderer takes them, so that
// every View text opens.
constexpr int largestWindowSide = 1000000;

// Takes the long options out of argv, so that the toolkit and the
// full-screen rule see only the rest: the view options (--center-x,
// --center-y, --view-width, --zoom, --julia, --mode, --palette,
// --iterations, --location and the colour style's --colouring, --gradient,
// ..., as "--name=value" or "--name value"), --width and --height. --help
// (or -h) ends the scan. --fullscreen and --full-screen stay in argv, where
// the full-screen rule finds them. Returns false with a one-line `error` for
// any other long option, a bad value or a gradient file that cannot be read.
bool takeViewArguments(int& argc, char** argv, ViewerArguments& arguments, std::string& error);
