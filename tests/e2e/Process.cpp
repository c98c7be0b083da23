// Child processes: fork and exec with our own environment, waits with timeouts.
#include "tests/e2e/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

// Starts child processes with fork and exec, waits for them against a steady clock and turns their
// wait statuses into exit codes. The ChildProcess constructor and runCommand both go through
// spawn, which builds the argument and environment arrays before it forks. A ChildProcess keeps
// the pid and stores the exit code once a poll has reaped the child, and later calls answer from
// that stored code. runCommand keeps no object: it drains the child's standard output through a
// pipe, then reaps the child within the same time limit.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Drops our own entries for the keys in extraEnv before appending the new ones, so the child does
// not see an old value first. The "=" is part of the comparison: the key DISPLAY replaces
// "DISPLAY=:0" but leaves "DISPLAY_X=1" alone.
std::vector<std::string> environmentWith(const ChildSetup& setup) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [key, value] : setup.extraEnv)
            replaced = replaced || entry.compare(0, key.size() + 1, key + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [key, value] : setup.extraEnv)
        env.push_back(key + "=" + value);
    return env;
}

// The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
// unchanged until exec. The closing null is how exec finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Everything is prepared before the fork: the child only calls what is safe
// between fork and exec. A descriptor of -1 stands for /dev/null; `fd3`, when
// given, becomes descriptor 3 of the child.
pid_t spawn(const std::vector<std::string>& argv, const ChildSetup& setup, int stdoutFd,
            int stderrFd, int fd3) {
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(setup);
    std::vector<char*> argPointers = pointersTo(args);
    std::vector<char*> envPointers = pointersTo(env);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid != 0)
        return pid;

    // A test process that dies (a crash, a CTest timeout) takes its children
    // with it instead of leaving an X server or a viewer running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will come. A changed parent pid shows
    // that case, and the child ends itself.
    if (getppid() != parent)
        _exit(127);
    const int devNull = open("/dev/null", O_RDWR);
    // The copies dup2 makes do not carry O_CLOEXEC, so they survive exec while the descriptors
    // they came from close.
    dup2(devNull, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : devNull, 1);
    dup2(stderrFd >= 0 ? stderrFd : devNull, 2);
    if (fd3 >= 0)
        dup2(fd3, 3);
    if (!setup.workDir.empty() && chdir(setup.workDir.c_str()) != 0)
        _exit(127);
    // exec returns only on failure. _exit then leaves without flushing stdio buffers or running
    // exit handlers copied from the test process.
    execvpe(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
}

} // namespace

int exitCodeOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    // A child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup,
                           int inheritedFd) {
    int outputFd = -1;
    if (!setup.outputPath.empty())
        outputFd = open(setup.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = spawn(argv, setup, outputFd, outputFd, inheritedFd);
    if (outputFd >= 0)
        close(outputFd);
}

ChildProcess::~ChildProcess() {
    if (started())
        stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), exitCode_(other.exitCode_) {
    // With pid_ at -1 the moved-from object counts as not started, so its destructor leaves the
    // child to the new owner.
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (started())
            stop();
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
    }
    return *this;
}

void ChildProcess::reap(int status) { exitCode_ = exitCodeOf(status); }

bool ChildProcess::running() {
    // A stored exit code means the child is already reaped and the system may reuse its pid, so
    // neither waitpid nor stop's kill may touch it again.
    if (!started() || exitCode_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        reap(status);
    return !exitCode_;
}

std::optional<int> ChildProcess::waitForExit(double timeoutSeconds) {
    const auto start = Clock::now();
    while (running()) {
        if (secondsSince(start) > timeoutSeconds)
            return std::nullopt;
        nap();
    }
    return exitCode_;
}

void ChildProcess::stop() {
    if (!running())
        return;
    kill(pid_, SIGTERM);
    if (waitForExit(5.0))
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_)
        reap(status);
}

CommandResult runCommand(const std::vector<std::string>& argv, const ChildSetup& setup,
                         double timeoutSeconds) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {-1, "pipe failed"};
    const pid_t pid = spawn(argv, setup, fds[1], -1, -1);
    // Our copy of the write end must go, or the read below would never see the end of the output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {-1, "fork failed"};
    }

    const auto start = Clock::now();
    CommandResult result{-1, ""};
    char buffer[4096];
    for (;;) {
        const double left = timeoutSeconds - secondsSince(start);
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        // The added millisecond rounds up: with 0.4 ms left, poll waits 1 ms instead of returning
        // at once in a busy loop.
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);

    int status = 0;
    // The end of the output is not the end of the process, since a child can close its standard
    // output and run on. This wait counts from the same start, so both phases share one timeout.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (secondsSince(start) > timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result; // exitCode stays -1
        }
        nap();
    }
    result.exitCode = exitCodeOf(status);
    return result;
}

} // namespace e2e
