// The window: its callbacks, the command line and full screen.
#include "app/Window.h"

#include "app/Glut.h"
#include "app/GlutToolkit.h"
#include "fractal/FractalViewer.h"
#include "fractal/RenderCommand.h"
#include "tool/ViewText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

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

namespace {

// The renderer's View text for what the viewer shows: its view and limit
// as given, the window's size as the image's.
std::string renderCommandOf(const PreciseView& view, FrameSize image) {
    RenderRequest request;
    request.view = view;
    request.width = image.width;
    request.height = image.height;
    return viewCommand(request);
}

} // namespace

void onDisplay() {
    if (theViewer->draw())
        glutSwapBuffers();
}

void onReshape(int width, int height) {
    theViewer->resize(viewportWidth(width), height);
    wakeViewer();
}

void onPassiveMotion(int x, int y) { theViewer->mouseMoved(x, y); }

// Back to the size and place the window had before full screen.
static void restoreSavedWindow() {
    glutReshapeWindow(savedWindowWidth, savedWindowHeight);
    glutPositionWindow(savedWindowX, savedWindowY);
}

// Without a window manager the toolkit places a full-screen window at minus
// the position it had, off the screen's corner: from the corner there is
// nothing to subtract.
static void enterFullScreen() {
    glutPositionWindow(0, 0);
    glutFullScreen();
}

// The toolkit carries out full-screen switches later, in its own order: an
// "f" pressed twice before it gets there (key repeat does that) would leave
// the window full screen while the viewer believes it windowed, and every
// later switch inverted. Once the pending work is done, bring the toolkit
// back in line with the viewer.
static void keepFullScreenInStep() {
    const bool toolkitFullScreen = glutGet(GLUT_FULL_SCREEN) != 0;
    if (toolkitFullScreen == theViewer->fullScreen)
        return;
    if (theViewer->fullScreen)
        enterFullScreen();
    else
        restoreSavedWindow();
}

// At rest the window is drawn only this often, and only while the panel,
// a message or a search has something to show: the panel's frame rate then
// reads about 3 (the frame that closes each second counts in neither), which
// says truly that the window rests.
constexpr unsigned int restTickMs = 250;
static bool idling = true, restTickArmed = false;

static void onRestTick(int);

static void armRestTick() {
    if (restTickArmed)
        return;
    restTickArmed = true;
    glutTimerFunc(restTickMs, onRestTick, 0);
}

static void onRestTick(int) {
    restTickArmed = false;
    if (idling || !theViewer)
        return;
    if (!theViewer->atRest()) {
        wakeViewer();
        return;
    }
    if (theViewer->showsSomethingAtRest()) {
        glutPostRedisplay();
        armRestTick();
    }
}

void wakeViewer() {
    if (idling)
        return;
    idling = true;
    glutIdleFunc(onIdle);
}

void onIdle() {
    keepFullScreenInStep();
    if (theViewer->renderStep())
        glutPostRedisplay();
    // A complete picture with nothing moving: no more idle calls, which would
    // draw it again without pause, until an event or the rest tick wakes
    // the window.
    if (theViewer->atRest()) {
        theViewer->rest();
        idling = false;
        glutIdleFunc(nullptr);
        armRestTick();
    }
}

void FractalViewer::toggleFullScreen() {
    fullScreen = !fullScreen;
    if (fullScreen) {
        savedWindowX = glutGet(GLUT_WINDOW_X);
        savedWindowY = glutGet(GLUT_WINDOW_Y);
        savedWindowWidth = glutGet(GLUT_WINDOW_WIDTH);
        savedWindowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        enterFullScreen();
    } else {
        restoreSavedWindow();
    }
    updateView();
}

// However the program ends (Escape, the window closed), no thread may still
// be evaluating while its statics go.
static void stopEvaluatingAtExit() {
    if (theViewer)
        theViewer->stopEvaluating();
}

FrameSize fittedToScreen(FrameSize asked, FrameSize screen) {
    if (screen.width < 1 || screen.height < 1 ||
        (asked.width <= screen.width && asked.height <= screen.height))
        return asked;
    const long long w = asked.width, h = asked.height;
    // The side that overshoots more takes the screen's; the other follows.
    if (w * screen.height >= h * screen.width)
        return FrameSize{screen.width, static_cast<int>(std::max(1LL, h * screen.width / w))};
    return FrameSize{static_cast<int>(std::max(1LL, w * screen.height / h)), screen.height};
}

// The toolkit knows the screen once it is initialised. The default window
// is never changed.
static FrameSize startWindowSize(int askedWidth, int askedHeight) {
    const FrameSize standard{800, 600};
    if (askedWidth <= 0 && askedHeight <= 0)
        return standard;
    const FrameSize asked{askedWidth > 0 ? askedWidth : standard.width,
                          askedHeight > 0 ? askedHeight : standard.height};
    const FrameSize screen{glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)};
    return fittedToScreen(asked, screen);
}

void openViewerWindow(int* argc, char** argv, int askedWidth, int askedHeight) {
    startFullScreen = scanCommandLine(*argc, argv);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    const FrameSize size = startWindowSize(askedWidth, askedHeight);
    glutInitWindowSize(size.width, size.height);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    useWindowToolkit(glutToolkit);
    useRenderCommandWriter(renderCommandOf);
    theViewer = new FractalViewer(viewportWidth(size.width), size.height);
    std::atexit(stopEvaluatingAtExit);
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
