// The fractal explorer's entry point.
#include "app/Console.h"
#include "app/Glut.h"
#include "app/ViewArguments.h"
#include "app/ViewerHelp.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // A bad option ends the program before any window opens, and so does
    // --help.
    ViewerArguments arguments;
    std::string error;
    if (!takeViewArguments(argc, argv, arguments, error)) {
        reachCallersConsole();
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] ? argv[0] : "fractal-viewer",
                     error.c_str());
        return 2;
    }
    if (arguments.help) {
        reachCallersConsole();
        std::fputs(viewerHelpText().c_str(), stdout);
        return 0;
    }
    openViewerWindow(&argc, argv, arguments.windowWidth, arguments.windowHeight);
    if (arguments.viewGiven)
        theViewer->openAt(arguments.view);
    glutMainLoop();
    // Reached only with a toolkit whose loop returns.
    if (theViewer) {
        delete theViewer;
        theViewer = nullptr;
    }
    return 0;
}
