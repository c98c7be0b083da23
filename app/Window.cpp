// Window callbacks, resizing, the frame around each drawing pass and full screen.
#include "app/Window.h"

#include "app/Glut.h"
#include "fractal/FractalViewer.h"

#include <cctype>

bool startFullScreen = false;
int savedWindowX = 0, savedWindowY = 0;
int savedWindowWidth = 0, savedWindowHeight = 0;

bool scanCommandLine(int argc, char** argv) {
    bool fullScreenAsked = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            continue;
        for (const char* c = arg; *c; ++c) {
            if (std::tolower(static_cast<unsigned char>(*c)) == 's')
                fullScreenAsked = true;
        }
    }
    return fullScreenAsked;
}

int viewportWidth(int width) { return (width + 3) / 4 * 4; }

void onDisplay() {
    if (theViewer->draw())
        glutSwapBuffers();
}

void onReshape(int width, int height) { theViewer->resize(viewportWidth(width), height); }

void onPassiveMotion(int x, int y) { theViewer->mouseMoved(x, y); }

// The toolkit carries out full-screen switches later, in its own order: an
// "f" pressed twice before it gets there (key repeat does that) would leave
// the window full screen while the viewer believes it windowed, and every
// later switch inverted. Once the pending work is done, bring the toolkit
// back in line with the viewer.
static void keepFullScreenInStep() {
    const bool toolkitFullScreen = glutGet(GLUT_FULL_SCREEN) != 0;
    if (toolkitFullScreen == theViewer->fullScreen)
        return;
    if (theViewer->fullScreen) {
        glutFullScreen();
    } else {
        glutReshapeWindow(savedWindowWidth, savedWindowHeight);
        glutPositionWindow(savedWindowX, savedWindowY);
    }
}

void onIdle() {
    keepFullScreenInStep();
    theViewer->renderStep();
    glutPostRedisplay();
}

void FractalViewer::resize(int width, int height) {
    // A minimised window reports a zero size; keep the last view until it
    // comes back with a real one.
    if (width <= 0 || height <= 0)
        return;
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, static_cast<double>(width) / height, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    updateView();
}

bool FractalViewer::draw() {
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Only the matrices in force outside the overlay; nothing drawn uses them.
    gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    composeFrame();
    glFlush();
    return true;
}

void FractalViewer::toggleFullScreen() {
    fullScreen = !fullScreen;
    if (fullScreen) {
        savedWindowX = glutGet(GLUT_WINDOW_X);
        savedWindowY = glutGet(GLUT_WINDOW_Y);
        savedWindowWidth = glutGet(GLUT_WINDOW_WIDTH);
        savedWindowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        glutFullScreen();
    } else {
        glutReshapeWindow(savedWindowWidth, savedWindowHeight);
        glutPositionWindow(savedWindowX, savedWindowY);
    }
    updateView();
}

void FractalViewer::mouseMoved(int, int) {}

void openViewerWindow(int* argc, char** argv) {
    startFullScreen = scanCommandLine(*argc, argv);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(800, 600);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    theViewer = new FractalViewer(800, 600);
    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutPassiveMotionFunc(onPassiveMotion);
    glutMouseFunc(onMouse);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecial);
    glutIdleFunc(onIdle);
    if (startFullScreen)
        theViewer->toggleFullScreen();
}
