// Mouse buttons and keys mapped to the viewer's commands.
#include "app/Glut.h"
#include "app/InputMap.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"

#include <cctype>
#include <cstdlib>

void onMouse(int button, int state, int x, int y) {
    // The toolkit knows the modifiers only while an input callback runs.
    switch (mouseCommand(button, state, glutGetModifiers())) {
    case MouseCommand::zoomIn: theViewer->zoomIn(x, y); break;
    case MouseCommand::zoomOut: theViewer->zoomOut(x, y); break;
    case MouseCommand::none: break;
    }
}

void onKeyboard(unsigned char key, int, int) {
    if (key == 3 || key == 27) // Ctrl-C, Escape
        std::exit(0);
    theViewer->handleKey(key);
}

void onSpecial(int key, int, int) { theViewer->handleSpecialKey(key); }

void FractalViewer::handleKey(int key) {
    switch (std::tolower(key)) {
    case 'f': toggleFullScreen(); break;
    case 'j': toggleJulia(); break;
    case 'p': saveSnapshot(); break;
    case 's': showStats = !showStats; break;
    default: break;
    }
}

void FractalViewer::handleSpecialKey(int key) {
    switch (key) {
    case GLUT_KEY_LEFT: pan(-0.25, 0.0); break;
    case GLUT_KEY_UP: pan(0.0, -0.25); break; // up the screen is toward smaller imaginary parts
    case GLUT_KEY_RIGHT: pan(0.25, 0.0); break;
    case GLUT_KEY_DOWN: pan(0.0, 0.25); break;
    case GLUT_KEY_PAGE_UP:
        colourMode = (colourMode + 1) % colourModeCount;
        updateView();
        break;
    case GLUT_KEY_PAGE_DOWN:
        paletteIndex = (paletteIndex + 1) % paletteCount;
        buildPalette();
        updateView();
        break;
    case GLUT_KEY_HOME: resetView(); break;
    default: break;
    }
}
