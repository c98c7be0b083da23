// The viewer's command line taken as main takes it, for the tests of its view and style options.
#pragma once

#include "app/ViewArguments.h"

#include <cstddef>
#include <string>
#include <vector>

struct Parsed {
    bool ok = false, given = false;
    bool help = false;
    int windowWidth = 0, windowHeight = 0;
    PreciseView view;
    std::vector<std::string> rest; // what argv keeps, program name first
    std::string error;
};

// `args` after the program's name, through takeViewArguments.
inline Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "fractal-viewer");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    Parsed p;
    ViewerArguments arguments;
    p.ok = takeViewArguments(argc, argv.data(), arguments, p.error);
    p.given = arguments.viewGiven;
    p.help = arguments.help;
    p.windowWidth = arguments.windowWidth;
    p.windowHeight = arguments.windowHeight;
    p.view = arguments.view;
    for (int i = 0; i < argc; ++i)
        p.rest.push_back(argv[static_cast<std::size_t>(i)]);
    return p;
}
