// Xvfb started on a display number of its own choosing (-displayfd).
#include "tests/e2e/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace e2e {

namespace {

// Xvfb writes the number it picked, then a newline, once it accepts clients.
std::string readDisplayNumber(int fd, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "";
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

PrivateDisplay::PrivateDisplay(const std::string& logPath) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const std::string screen =
        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
    ChildSetup setup;
    setup.outputPath = logPath;
    // -noreset: the server must not restart while the first client leaves
    // and the viewer arrives.
    server_ = ChildProcess(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, setup,
        fds[1]);
    close(fds[1]);
    const std::string number = readDisplayNumber(fds[0], 60.0);
    close(fds[0]);
    if (number.empty())
        return;
    ChildSetup client;
    client.extraEnv = {{"DISPLAY", ":" + number}};
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        if (runCommand({"xdotool", "getdisplaygeometry"}, client).exitCode == 0) {
            name_ = ":" + number;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace e2e
