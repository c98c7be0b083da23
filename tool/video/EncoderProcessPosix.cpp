// The encoder's child process on POSIX systems: posix_spawn, and pipes to its input and error.
#include "tool/video/EncoderChild.h"

#include "snapshot/FilePlatform.h"
#include "snapshot/Temporaries.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The file execvp would run, or "": a name with a slash is a path, others
// are looked for in PATH's directories in order, where an empty entry is
// the working directory and no PATH at all means the usual two.
std::string findProgram(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos)
        return isExecutableFile(program) ? program : "";
    const char* path = std::getenv("PATH");
    const std::string directories = path ? path : "/bin:/usr/bin";
    for (std::size_t begin = 0;;) {
        const std::size_t end = directories.find(':', begin);
        const std::string directory = directories.substr(begin, end - begin);
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
        if (isExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return "";
        begin = end + 1;
    }
}

// The child gets a signal mask and SIGPIPE as a shell would give them, not
// ours: we ignore SIGPIPE, and an ignored signal stays ignored across exec.
struct SpawnAttributes {
    SpawnAttributes() {
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    posix_spawnattr_t attributes;
};

// Its standard input and error become the pipes' child ends; the pipes'
// other ends, being close-on-exec, do not reach it.
struct SpawnFileActions {
    SpawnFileActions(int input, int errors) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
};

// Runs `file` with `name` as its argv[0]; 0, or why it could not.
int spawn(const std::string& file, const std::string& name, const std::vector<std::string>& args,
          int input, int errors, pid_t& pid) {
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const SpawnFileActions actions(input, errors);
    const SpawnAttributes attributes;
    return posix_spawn(&pid, file.c_str(), &actions.actions, &attributes.attributes, argv.data(),
                       environ);
}

// Both ends are close-on-exec from birth, so that no child, neither this
// one nor one started meanwhile, holds an end it does not own: a child that
// held the write end of its own input would never see its end of file.
struct Pipe {
    Pipe() { made = pipe2(ends, O_CLOEXEC) == 0; }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
    }
    int release(int end) { return std::exchange(ends[end], -1); }
    int ends[2] = {-1, -1}; // read, write
    bool made = false;
};

int waitFor(pid_t pid, int& status) {
    for (;;) {
        if (waitpid(pid, &status, 0) == pid)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

std::string howItEnded(int status) {
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with wait status " + std::to_string(status);
}

// SIGINT, SIGTERM and SIGHUP held back from the calling thread while it
// lives, then delivered. The child starts with none held (spawn's mask).
class InterruptionsHeld {
public:
    InterruptionsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, s);
        pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    sigset_t previous;
};

} // namespace

namespace encoderchild {

struct Child {
    ~Child() {
        for (int fd : {input, errors})
            if (fd >= 0)
                close(fd);
    }
    void readErrors();
    void closeInput();
    int end(int& status);

    pid_t pid = -1;
    int watchSlot = -1; // in the table an interruption ends children from
    int input = -1;     // our end of its standard input
    int errors = -1;    // our end of its standard error
    std::thread reader;
    std::string tail;
};

void Child::readErrors() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(errors, buffer, sizeof buffer);
        if (count > 0)
            keepTail(tail, buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            return;
    }
}

void Child::closeInput() {
    if (input >= 0)
        close(input);
    input = -1;
}

// Its standard error reaches its end of file once it has ended, unless it
// left a process of its own holding it.
int Child::end(int& status) {
    closeInput();
    const int waitError = waitFor(pid, status);
    temporaries::forgetChild(watchSlot);
    watchSlot = -1;
    if (reader.joinable())
        reader.join();
    return waitError;
}

void Release::operator()(Child* child) const { delete child; }

bool available(const std::string& program) { return !findProgram(program).empty(); }

OwnedChild start(const std::string& name, const std::vector<std::string>& args, std::string& why) {
    const std::string file = findProgram(name);
    if (file.empty()) {
        why = "not found as an executable file";
        return nullptr;
    }
    fileplatform::failWritesToClosedPipes();
    Pipe input, errors;
    if (!input.made || !errors.made) {
        why = std::strerror(errno);
        return nullptr;
    }
    pid_t pid = -1;
    int watchSlot = -1;
    int result = 0;
    {
        // Interrupted, we end it before removing the file it writes, which
        // it could otherwise write again as it finishes: no interruption
        // may come between its start and its watch.
        const InterruptionsHeld held;
        result = spawn(file, name, args, input.ends[0], errors.ends[1], pid);
        if (result == 0)
            watchSlot = temporaries::watchChild(pid);
    }
    if (result != 0) {
        why = std::strerror(result);
        return nullptr;
    }
    OwnedChild child(new Child);
    child->pid = pid;
    child->watchSlot = watchSlot;
    child->input = input.release(1);
    child->errors = errors.release(0);
    child->reader = std::thread(&Child::readErrors, child.get());
    return child;
}

bool write(Child& child, const void* data, std::size_t bytes, std::string& why) {
    const char* next = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t count = ::write(child.input, next, bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            why = std::strerror(errno);
            return false;
        }
        next += count;
        bytes -= static_cast<std::size_t>(count);
    }
    return true;
}

Ending end(Child& child) {
    int status = 0;
    const int waitError = child.end(status);
    Ending ending;
    ending.tail = std::move(child.tail);
    if (waitError != 0) {
        ending.waitFailure = std::strerror(waitError);
        return ending;
    }
    ending.waited = true;
    ending.exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ending.how = howItEnded(status);
    return ending;
}

void kill(Child& child) { ::kill(child.pid, SIGKILL); }

} // namespace encoderchild
