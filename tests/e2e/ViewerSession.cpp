// Driving the viewer through xdotool and watching it through import.
#include "tests/e2e/ViewerSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace e2e {

// Drives the viewer by running xdotool and import commands through tool(), which gives each one
// the session's DISPLAY. The constructor only starts the process; findWindow() has to succeed
// next, because it stores the window id that input, geometry and capture commands name. Key
// presses and clicks focus that window first, and a failing input command is recorded as a test
// failure without ending the test, while queries and captures report failure in their return
// value. Waiting goes through eventually(), which tests the condition before the clock, so even a
// zero timeout gets one try and a slow condition can overrun the deadline.
bool eventually(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace {

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// "KEY=value" lines as xdotool's --shell output gives them.
std::optional<int> shellValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return std::stoi(line.substr(key.size() + 1));
    return std::nullopt;
}

} // namespace

ViewerSession::ViewerSession(const std::string& viewerPath, const std::vector<std::string>& args,
                             const std::string& display, const std::string& workDir,
                             const std::string& screenDir)
    : title_(baseName(viewerPath)), workDir_(workDir), screenDir_(screenDir) {
    toolSetup_.extraEnv = {{"DISPLAY", display}};
    // A copy, so that the work directory and the log apply to the viewer alone; toolSetup_ keeps
    // only DISPLAY for the later commands.
    ChildSetup setup = toolSetup_;
    setup.workDir = workDir;
    // ViewerTest::launch() reads this same path to learn why no window appeared; change both
    // together.
    setup.outputPath = screenDir + "/viewer.log";
    std::vector<std::string> argv{viewerPath};
    argv.insert(argv.end(), args.begin(), args.end());
    process_ = ChildProcess(argv, setup);
}

CommandResult ViewerSession::tool(const std::vector<std::string>& argv) {
    return runCommand(argv, toolSetup_);
}

bool ViewerSession::findWindow(double timeoutSeconds) {
    // The title is the program path; it is the only window on this display.
    return eventually(
               [&] {
                   // True here only ends the polling early; window_ is still empty then, and the
                   // check after eventually() turns the result into false.
                   if (!process_.running())
                       return true;
                   // The name is a regular expression: "$" ties it to the end of the title, so
                   // "viewer$" finds "/build/viewer".
                   const CommandResult found =
                       tool({"xdotool", "search", "--onlyvisible", "--name", title_ + "$"});
                   if (found.exitCode != 0 || found.output.empty())
                       return false;
                   // xdotool prints one id per line; the first is kept without its newline.
                   window_ = found.output.substr(0, found.output.find('\n'));
                   return true;
               },
               timeoutSeconds) &&
           !window_.empty();
}

void ViewerSession::focus() {
    const CommandResult r = tool({"xdotool", "windowfocus", "--sync", window_});
    EXPECT_EQ(r.exitCode, 0) << "xdotool windowfocus " << window_;
}

void ViewerSession::key(const std::string& keys) {
    focus();
    const CommandResult r = tool({"xdotool", "key", keys});
    EXPECT_EQ(r.exitCode, 0) << "xdotool key " << keys;
}

void ViewerSession::click(int button, int x, int y, bool withShift) {
    focus();
    // A synced move to where the pointer already is waits some seconds for
    // a motion that never comes: by way of the pixel beside it, a second
    // click at the same place (a wheel's step back) moves it twice.
    const int besideX = x > 0 ? x - 1 : x + 1;
    // One xdotool call runs the whole chain in order, so the pointer has arrived before the button
    // goes down. For x = 200 it visits 199, then 200; for x = 0 it visits 1 first.
    std::vector<std::string> argv{
        "xdotool",         "mousemove", "--window", window_, "--sync", std::to_string(besideX),
        std::to_string(y), "mousemove", "--window", window_, "--sync", std::to_string(x),
        std::to_string(y)};
    const std::vector<std::string> press{"click", std::to_string(button)};
    if (withShift) {
        argv.insert(argv.end(), {"keydown", "shift"});
        argv.insert(argv.end(), press.begin(), press.end());
        // Released within the same chain, so that shift does not stay down for later input.
        argv.insert(argv.end(), {"keyup", "shift"});
    } else {
        argv.insert(argv.end(), press.begin(), press.end());
    }
    const CommandResult r = tool(argv);
    EXPECT_EQ(r.exitCode, 0) << "xdotool click " << button << " at " << x << ", " << y;
}

// There is no --sync here, so the command may return before the window has its new size; callers
// should poll for the effect.
void ViewerSession::resize(int width, int height) {
    const CommandResult r =
        tool({"xdotool", "windowsize", window_, std::to_string(width), std::to_string(height)});
    EXPECT_EQ(r.exitCode, 0) << "xdotool windowsize";
}

std::optional<WindowGeometry> ViewerSession::geometry() {
    const CommandResult r = tool({"xdotool", "getwindowgeometry", "--shell", window_});
    if (r.exitCode != 0)
        return std::nullopt;
    const auto x = shellValue(r.output, "X"), y = shellValue(r.output, "Y");
    const auto w = shellValue(r.output, "WIDTH"), h = shellValue(r.output, "HEIGHT");
    if (!x || !y || !w || !h)
        return std::nullopt;
    return WindowGeometry{*x, *y, *w, *h};
}

std::optional<std::pair<int, int>> ViewerSession::screenSize() {
    const CommandResult r = tool({"xdotool", "getdisplaygeometry"});
    std::istringstream in(r.output);
    int w = 0, h = 0;
    if (r.exitCode != 0 || !(in >> w >> h))
        return std::nullopt;
    return std::pair{w, h};
}

bool ViewerSession::captureTo(const std::string& path) {
    return tool({"import", "-silent", "-window", window_, "png24:" + path}).exitCode == 0;
}

// Returns nothing when the capture or the decoding fails, which polling callers take as "not yet".
std::optional<Image> ViewerSession::screenshot() {
    // A new name each time, so that a failed capture never returns the last one.
    const std::string path = screenDir_ + "/screen_" + std::to_string(++screenshots_) + ".png";
    if (!captureTo(path))
        return std::nullopt;
    // Decoded before the rename, since nothing is left under this path afterwards.
    auto image = readPng(path);
    // The latest capture stays behind for a look after a failure.
    std::rename(path.c_str(), (screenDir_ + "/latest_screen.png").c_str());
    return image;
}

} // namespace e2e
