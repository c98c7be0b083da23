// Runs the fractal-render program as a user would and captures what it says.
#include "tests/tool/RunTool.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything the child writes to the pseudo-terminal, until it exits and
// the terminal has nothing more. The test holds the terminal's other end
// open meanwhile: when a quick child closes the last one, Linux may hang
// the terminal up with its output unread, and the whole of it was lost.
std::string readTerminalUntilExit(int master, int slave, pid_t pid, int& status) {
    std::string text;
    char buffer[4096];
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    bool exited = false;
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (exited)
            break;
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited)
            usleep(2000);
    }
    close(slave);
    return text;
}

// The test's environment, with PATH replaced where the options say; made
// before fork, as the child may only make async-signal-safe calls.
std::vector<std::string> environmentFor(const ToolRunOptions& options) {
    // What extraEnvironment sets replaces what the test was given.
    const auto overridden = [&](const char* entry) {
        for (const std::string& extra : options.extraEnvironment) {
            const std::size_t name = extra.find('=') + 1;
            if (std::strncmp(entry, extra.c_str(), name) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if ((options.searchPath.empty() || std::strncmp(*e, "PATH=", 5) != 0) && !overridden(*e))
            env.push_back(*e);
    if (!options.searchPath.empty())
        env.push_back("PATH=" + options.searchPath);
    env.insert(env.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());
    return env;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execTool(const std::vector<std::string>& args, const ToolRunOptions& options,
                           const std::vector<std::string>& env, int outFd, int errFd) {
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
        _exit(126);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // As a shell at a terminal starts it, whatever the test runner ignores.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        signal(s, SIG_DFL);
    if (options.hangUpIgnored)
        signal(SIGHUP, SIG_IGN);
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Ignored, the signal lets the write fail with EFBIG instead of
        // killing the program; the setting survives exec.
        signal(SIGXFSZ, SIG_IGN);
    }
    const char* program = options.program.empty() ? FRACTAL_RENDER_PATH : options.program.c_str();
    std::vector<char*> argv;
    for (const std::string& a : options.launcher)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

} // namespace

ToolRun runTool(const std::vector<std::string>& args, const ToolRunOptions& options) {
    OutputDir capture;
    const std::string outPath = capture.path("stdout"), errPath = capture.path("stderr");
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int master = -1;
    if (options.stderrOnTerminal) {
        close(errFd);
        if (openpty(&master, &errFd, nullptr, nullptr, nullptr) != 0)
            std::abort();
        fcntl(master, F_SETFD, FD_CLOEXEC);
    }
    const std::vector<std::string> env = environmentFor(options);
    const pid_t pid = fork();
    if (pid == 0)
        execTool(args, options, env, outFd, errFd);
    close(outFd);
    ToolRun run;
    if (master >= 0) {
        int status = 0;
        run.standardError = readTerminalUntilExit(master, errFd, pid, status);
        close(master);
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        close(errFd);
        run.exitStatus = exitStatusOf(pid);
    }
    run.standardOutput = readAll(outPath);
    if (master < 0)
        run.standardError = readAll(errPath);
    return run;
}

int startTool(const std::vector<std::string>& args, const ToolRunOptions& options) {
    const int devNull = open("/dev/null", O_WRONLY);
    const std::vector<std::string> env = environmentFor(options);
    const pid_t pid = fork();
    if (pid == 0)
        execTool(args, options, env, devNull, devNull);
    close(devNull);
    return pid;
}

int exitStatusOf(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool endedBySignal(int pid, int& signalNumber) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status))
        return false;
    signalNumber = WTERMSIG(status);
    return true;
}

OutputDir::OutputDir() {
    char name[] = "/tmp/render-tool-test-XXXXXX";
    if (!mkdtemp(name))
        std::abort();
    dir = name;
}

OutputDir::~OutputDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> OutputDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
