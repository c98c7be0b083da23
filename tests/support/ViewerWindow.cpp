// The test window: the real viewer in a real GLUT window under Xvfb.
#include "tests/support/ViewerWindow.h"

#include "app/Glut.h"
#include "app/Window.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/FakeClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testwindow {

void open(int* argc, char** argv, uint32_t startMs) {
    fakeclock::install(startMs);
    openViewerWindow(argc, argv);
    // Let the window appear and its first reshape arrive.
    for (int i = 0; i < 50; ++i)
        pumpEvents();
}

FractalViewer& viewer() { return *theViewer; }

void pumpEvents() { glutMainLoopEvent(); }

void resizeTo(int width, int height) {
    glutReshapeWindow(width, height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pumpEvents();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) {
            // A window already at that size gets no reshape from the toolkit;
            // deliver one so that the viewer agrees with the window.
            onReshape(width, height);
            // The GL driver takes up a new window size at a buffer swap, and
            // the toolkit skips the display pass of a window that another
            // one covers (a full-screen test window on the same display).
            displayFrame();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "window did not reach %d x %d: it is %d x %d, full screen %d\n", width,
                 height, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT),
                 static_cast<int>(theViewer->fullScreen));
    std::abort();
}

void reset() {
    FractalViewer& v = viewer();
    if (v.fullScreen)
        v.toggleFullScreen();
    resizeTo(800, 600);
    v.transition.transitionActive = false;
    v.showStats = false;
    v.antialiasing = false;
    v.messageUntil = 0.0;
    v.view = SteeredView{};
    v.buildPalette();
    v.updateView();
}

void displayFrame() { onDisplay(); }

std::vector<uint8_t> drawAndRead(int& width, int& height) {
    width = glutGet(GLUT_WINDOW_WIDTH);
    height = glutGet(GLUT_WINDOW_HEIGHT);
    viewer().draw();
    glFinish();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 3;
    const size_t rows = static_cast<size_t>(height);
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(&topDown[y * row], &bottomUp[(rows - 1 - y) * row], row);
    return topDown;
}

Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const size_t i = static_cast<size_t>((y * width + x) * 3);
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

void paintSurface(RenderSurface* s, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (int i = 0; i < s->width * s->height; ++i) {
        s->pixels[i * 4 + 0] = r;
        s->pixels[i * 4 + 1] = g;
        s->pixels[i * 4 + 2] = b;
        s->pixels[i * 4 + 3] = a;
    }
    uploadSurface(s);
}

void uploadSurface(RenderSurface* s) {
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE,
                    s->pixels);
}

bool finishRender(FractalViewer& v) {
    v.transition.transitionActive = false;
    const bool sanitized = std::getenv("FRACTAL_SANITIZED") != nullptr;
    const auto guard = std::chrono::seconds(sanitized ? 900 : 180);
    const auto start = std::chrono::steady_clock::now();
    while (!v.scan.renderDone) {
        v.renderStep();
        if (std::chrono::steady_clock::now() - start > guard)
            return false;
    }
    return true;
}

} // namespace testwindow
