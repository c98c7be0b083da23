// A private X server (Xvfb) for one test, so that viewers of tests running in
// parallel never compete for the keyboard focus.
#pragma once

#include "tests/e2e/Process.h"

#include <string>

namespace e2e {

class PrivateDisplay {
public:
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 1024;

    // Starts the server and waits until it reports its display number and
    // accepts a client; check ready() afterwards. logPath receives the
    // server's messages.
    explicit PrivateDisplay(const std::string& logPath);

    bool ready() const { return !name_.empty(); }
    bool running() { return server_.running(); }
    // ":N", the value of DISPLAY for its clients.
    const std::string& name() const { return name_; }

private:
    ChildProcess server_;
    std::string name_;
};

} // namespace e2e
