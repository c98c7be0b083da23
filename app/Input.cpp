// The input callbacks: mouse buttons and keys carried out on the viewer.
#include "app/Glut.h"
#include "app/InputMap.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"

#include <cmath>
#include <cstdlib>

namespace {

// A quarter of an octave: four presses double or halve the density.
const double densityStep = std::pow(2.0, 0.25);
constexpr double offsetStep = 1.0 / 32;
constexpr double lightStep = 15.0; // degrees

void carryOut(FractalViewer& v, KeyCommand command) {
    switch (command) {
    case KeyCommand::toggleFullScreen: v.toggleFullScreen(); break;
    case KeyCommand::toggleJulia: v.toggleJulia(); break;
    case KeyCommand::saveSnapshot: v.saveSnapshot(); break;
    case KeyCommand::toggleStats: v.toggleStats(); break;
    // Up the screen is toward smaller imaginary parts.
    case KeyCommand::panLeft: v.pan(-0.25, 0.0); break;
    case KeyCommand::panUp: v.pan(0.0, -0.25); break;
    case KeyCommand::panRight: v.pan(0.25, 0.0); break;
    case KeyCommand::panDown: v.pan(0.0, 0.25); break;
    case KeyCommand::nextColourMode: v.nextColourMode(); break;
    case KeyCommand::nextPalette: v.nextPalette(); break;
    case KeyCommand::resetView: v.resetView(); break;
    case KeyCommand::moreIterations: v.moreIterations(); break;
    case KeyCommand::fewerIterations: v.fewerIterations(); break;
    case KeyCommand::findMinibrot: v.findMinibrot(); break;
    case KeyCommand::saveLocation: v.saveLocation(); break;
    case KeyCommand::toggleHelp: v.toggleHelp(); break;
    case KeyCommand::nextColouring: v.nextColouring(); break;
    case KeyCommand::nextGradient: v.nextGradient(); break;
    case KeyCommand::denser: v.scaleDensity(densityStep); break;
    case KeyCommand::sparser: v.scaleDensity(1.0 / densityStep); break;
    case KeyCommand::offsetOn: v.shiftOffset(offsetStep); break;
    case KeyCommand::offsetBack: v.shiftOffset(-offsetStep); break;
    case KeyCommand::toggleCycling: v.toggleCycling(); break;
    case KeyCommand::lightCounterClockwise: v.turnLight(lightStep); break;
    case KeyCommand::lightClockwise: v.turnLight(-lightStep); break;
    case KeyCommand::toggleAntialiasing: v.toggleAntialiasing(); break;
    case KeyCommand::none: break;
    }
}

} // namespace

void onMouse(int button, int state, int x, int y) {
    // A press too: the click it begins is input.
    theViewer->abandonRefinement();
    // The toolkit knows the modifiers only while an input callback runs.
    switch (mouseCommand(button, state, glutGetModifiers())) {
    case MouseCommand::zoomIn: theViewer->zoomIn(x, y); break;
    case MouseCommand::zoomOut: theViewer->zoomOut(x, y); break;
    case MouseCommand::wheelIn: theViewer->wheelZoom(x, y, true); break;
    case MouseCommand::wheelOut: theViewer->wheelZoom(x, y, false); break;
    case MouseCommand::none: break;
    }
    // The idle loop draws only when something changed.
    glutPostRedisplay();
    wakeViewer();
}

void onKeyboard(unsigned char key, int, int) {
    if (endsProgram(key))
        std::exit(0);
    theViewer->handleKey(key);
    glutPostRedisplay();
    wakeViewer();
}

void onSpecial(int key, int, int) {
    theViewer->handleSpecialKey(key);
    glutPostRedisplay();
    wakeViewer();
}

// Every key abandons the refinement under way, whatever it does.
void FractalViewer::handleKey(int key) {
    abandonRefinement();
    carryOut(*this, keyCommand(key));
}

void FractalViewer::handleSpecialKey(int key) {
    abandonRefinement();
    carryOut(*this, specialKeyCommand(key));
}
