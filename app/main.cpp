// The fractal explorer's entry point.
#include "app/Console.h"
#include "app/Glut.h"
#include "app/ViewArguments.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // A bad view option ends the program before any window opens.
    PreciseView start;
    bool given = false;
    std::string error;
    if (!takeViewArguments(argc, argv, start, given, error)) {
        reachCallersConsole();
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] ? argv[0] : "fractal-viewer",
                     error.c_str());
        return 2;
    }
    openViewerWindow(&argc, argv);
    if (given)
        theViewer->openAt(start);
    glutMainLoop();
    // Reached only with a toolkit whose loop returns.
    if (theViewer) {
        delete theViewer;
        theViewer = nullptr;
    }
    return 0;
}
