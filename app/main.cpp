// The fractal explorer's entry point.
#include "app/Glut.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"

int main(int argc, char** argv) {
    openViewerWindow(&argc, argv);
    glutMainLoop();
    // Reached only with a toolkit whose loop returns.
    if (theViewer) {
        delete theViewer;
        theViewer = nullptr;
    }
    return 0;
}
