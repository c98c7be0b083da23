// The viewer's full render of a deep location against fractal-render's, for the same view and size, alternating.
//
// Runs the real viewer in a real 1024 x 1024 window (under Xvfb, Mesa's
// software renderer) with the program's own idle loop, from the moment the
// location is opened until its picture is complete; then runs the renderer
// program on the same view at 1024 x 1024, from start to exit. Between two
// rounds the viewer goes back to its start view, so every round builds its
// reference anew, as the renderer does.
#include "app/Glut.h"
#include "app/ViewArguments.h"
#include "app/Window.h"
#include "fractal/FractalViewer.h"
#include "fractal/platform/InstructionSets.h"
#include "fractal/platform/CpuFeatures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: viewer_bench [--rounds N] [--recolour] [NAME...]\n"
    "  Times the viewer's full render of each location " FRACTAL_LOCATIONS_DIR "/NAME.txt\n"
    "  (default: 1e14 5e113) in a 1024 x 1024 window against fractal-render's at\n"
    "  1024 x 1024, N rounds each (default 3), alternating. With --recolour, times\n"
    "  instead the recolouring keys (g . ' ]) on each location's complete picture\n"
    "  in the relief colouring: from the key to its texture uploaded, and to the\n"
    "  frame drawn. Needs a display: run it under\n"
    "  xvfb-run -s '-screen 0 1400x1400x24'.\n";

constexpr int side = 1024;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string locationFile(const std::string& name) {
    return std::string(FRACTAL_LOCATIONS_DIR) + "/" + name + ".txt";
}

bool viewOf(const std::string& name, PreciseView& view) {
    std::string option = "--location=" + locationFile(name);
    char program[] = "viewer_bench";
    std::vector<char*> argv{program, option.data(), nullptr};
    int argc = 2;
    ViewerArguments arguments;
    std::string error;
    if (!takeViewArguments(argc, argv.data(), arguments, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    view = arguments.view;
    return true;
}

// The window at side x side, as the toolkit reports it to the viewer.
bool resizeWindow() {
    glutReshapeWindow(side, side);
    for (int turn = 0; turn < 1000; ++turn) {
        glutMainLoopEvent();
        if (theViewer->windowWidth == side && theViewer->windowHeight == side)
            return true;
    }
    return false;
}

struct ViewerTimes {
    double seconds = 0; // from opening the view to its complete picture
    double drawing = 0; // of which the window's thread spent drawing frames
};

// The program's own loop (idle call, then the window's events and frame)
// from opening the view until its picture is complete.
ViewerTimes viewerTimes(const PreciseView& view) {
    theViewer->resetView();
    while (!theViewer->scan.renderDone) {
        onIdle();
        glutMainLoopEvent();
    }
    ViewerTimes times;
    const auto start = std::chrono::steady_clock::now();
    theViewer->openAt(view);
    while (!theViewer->scan.renderDone) {
        onIdle();
        const auto frame = std::chrono::steady_clock::now();
        glutMainLoopEvent();
        times.drawing += secondsSince(frame);
    }
    times.seconds = secondsSince(start);
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The recolouring keys on the complete picture of `view` in relief, each
// timed from the key to the texture uploaded and to the frame drawn.
bool recolourTimes(const std::string& name, const PreciseView& location, int rounds) {
    PreciseView view = location;
    view.style.colouring = "relief";
    theViewer->openAt(view);
    while (!theViewer->scan.renderDone) {
        onIdle();
        glutMainLoopEvent();
    }
    std::vector<double> uploaded, drawn;
    for (int round = 0; round < rounds; ++round)
        for (int key : {'g', '.', '\'', ']'}) {
            const auto start = std::chrono::steady_clock::now();
            theViewer->handleKey(key);
            glFinish();
            uploaded.push_back(secondsSince(start) * 1e3);
            theViewer->draw();
            glFinish();
            drawn.push_back(secondsSince(start) * 1e3);
            if (!theViewer->scan.renderDone) {
                std::fprintf(stderr, "%s: a recolouring key scanned again\n", name.c_str());
                return false;
            }
        }
    std::printf("%-8s %6zu %12.1f %12.1f %12.1f %12.1f\n", name.c_str(), uploaded.size(),
                median(uploaded), *std::max_element(uploaded.begin(), uploaded.end()),
                median(drawn), *std::max_element(drawn.begin(), drawn.end()));
    std::fflush(stdout);
    return true;
}

double rendererSeconds(const std::string& name) {
    const std::string command = std::string("\"") + FRACTAL_RENDER_PATH + "\" --location=\"" +
                                locationFile(name) + "\" --width=1024 --height=1024" +
                                " --output=viewer_bench.png 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s: the renderer failed\n", name.c_str());
        return -1;
    }
    const double seconds = secondsSince(start);
    std::remove("viewer_bench.png");
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    bool recolouring = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--recolour") {
            recolouring = true;
        } else if (!a.empty() && a[0] != '-') {
            names.push_back(a);
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (names.empty())
        names = {"1e14", "5e113"};
    if (rounds < 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    int toolkitArgc = 1;
    openViewerWindow(&toolkitArgc, argv);
    if (!resizeWindow()) {
        std::fputs("viewer_bench: the window did not take 1024 x 1024\n", stderr);
        return 1;
    }
    std::printf("%s, deep lanes: %s\n", processorName().c_str(),
                instructionSetName(runnableInstructionSet(bestInstructionSet())));
    if (recolouring) {
        std::printf("%-8s %6s %12s %12s %12s %12s\n", "location", "keys", "uploaded ms",
                    "(slowest)", "drawn ms", "(slowest)");
        for (const std::string& name : names) {
            PreciseView view;
            if (!viewOf(name, view) || !recolourTimes(name, view, rounds))
                return 1;
        }
        return 0;
    }
    std::printf("%-8s %6s %10s %10s %10s %7s\n", "location", "round", "viewer s", "drawing s",
                "renderer s", "ratio");
    for (const std::string& name : names) {
        PreciseView view;
        if (!viewOf(name, view))
            return 1;
        for (int round = 1; round <= rounds; ++round) {
            const ViewerTimes viewer = viewerTimes(view);
            const double renderer = rendererSeconds(name);
            if (renderer < 0)
                return 1;
            std::printf("%-8s %6d %10.2f %10.2f %10.2f %7.3f\n", name.c_str(), round,
                        viewer.seconds, viewer.drawing, renderer, viewer.seconds / renderer);
            std::fflush(stdout);
        }
    }
    return 0;
}
