// The real viewer binary on a private display, driven only from outside: X
// input events through xdotool, screenshots through ImageMagick's import, the
// window geometry, the files it writes and its exit status.
#pragma once

#include "tests/e2e/Process.h"
#include "tests/e2e/ImageFiles.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Polls `condition` until it holds or `timeoutSeconds` have passed; waits
// never assume a fast machine.
bool eventually(const std::function<bool()>& condition, double timeoutSeconds);

struct WindowGeometry {
    int x, y, width, height;
};

class ViewerSession {
public:
    // Starts `viewerPath` with `args` in `workDir` on `display`; screenshots
    // go to screenDir. Check findWindow() before driving it.
    ViewerSession(const std::string& viewerPath, const std::vector<std::string>& args,
                  const std::string& display, const std::string& workDir,
                  const std::string& screenDir);

    // Waits for the window by its title, the program path; gives up early
    // when the program ends first.
    bool findWindow(double timeoutSeconds = 60.0);

    // Input as a user gives it. A failing X tool counts as a test failure.
    void key(const std::string& keys); // xdotool key names, e.g. "Prior", "ctrl+c"
    void click(int button, int x, int y, bool withShift = false); // press and release
    void resize(int width, int height);

    std::optional<WindowGeometry> geometry();
    // Screen width and height of the display.
    std::optional<std::pair<int, int>> screenSize();
    std::optional<Image> screenshot();
    // Saves the window's picture as a PNG file.
    bool captureTo(const std::string& path);

    bool running() { return process_.running(); }
    pid_t pid() const { return process_.pid(); }
    std::optional<int> waitForExit(double timeoutSeconds) {
        return process_.waitForExit(timeoutSeconds);
    }
    const std::string& workDir() const { return workDir_; }

private:
    CommandResult tool(const std::vector<std::string>& argv);
    void focus();

    ChildSetup toolSetup_;
    std::string title_;
    std::string workDir_;
    std::string screenDir_;
    std::string window_;
    int screenshots_ = 0;
    ChildProcess process_;
};

} // namespace e2e
