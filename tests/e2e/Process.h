// Child processes for the end-to-end tests: the viewer, Xvfb and the X tools.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// What a child gets besides its arguments. An empty workDir keeps ours. A
// started child writes its standard output and error to outputPath, or to
// /dev/null when it is empty; runCommand collects the output itself.
struct ChildSetup {
    std::vector<std::pair<std::string, std::string>> extraEnv;
    std::string workDir;
    std::string outputPath;
};

// The exit code of a child that exited, or 128 + the signal that ended it,
// as a shell reports it.
int exitCodeOf(int waitStatus);

// A started child; the destructor kills and reaps it if it still runs, so a
// failing test leaves no process behind. Children also die with the test
// process itself.
class ChildProcess {
public:
    ChildProcess() = default;
    // inheritedFd, when given, is descriptor 3 of the child.
    ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup,
                 int inheritedFd = -1);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // The exit code once the child has ended, or nothing after the timeout.
    std::optional<int> waitForExit(double timeoutSeconds);
    // SIGTERM, then SIGKILL if it does not end within a few seconds.
    void stop();

private:
    void reap(int status);

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

struct CommandResult {
    int exitCode;       // -1 when the command did not end in time and was killed
    std::string output; // standard output; standard error is discarded
};

// Runs a command to its end and collects its output.
CommandResult runCommand(const std::vector<std::string>& argv, const ChildSetup& setup,
                         double timeoutSeconds = 30.0);

} // namespace e2e
