// The system-specific file and process calls on POSIX systems.
#include "snapshot/FilePlatform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace fileplatform {

namespace {

// Takes over fd: the stream owns it on success, and it is closed here if fdopen fails. A negative
// fd from a failed open becomes null.
std::FILE* streamOf(int fd) {
    if (fd < 0)
        return nullptr;
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

std::FILE* createNew(const std::string& path) {
    // O_EXCL with O_CREAT fails on a symbolic link too, even a dangling one; the umask narrows
    // 0666.
    return streamOf(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

std::FILE* openExisting(const std::string& path) {
    // A terminal device must not become our controlling terminal.
    return streamOf(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

std::FILE* binaryStandardOutput() { return stdout; }

void failWritesToClosedPipes() {
    struct sigaction current {};
    // A null new action only queries the current one.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
}

long processId() { return static_cast<long>(getpid()); }

void onInterrupt(void (*handler)(int signalNumber)) {
    // Each signal is judged separately: under nohup SIGHUP is skipped, while SIGINT can still get
    // the handler.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

// unlink may be called inside a signal handler.
void removeFromHandler(const char* path) { unlink(path); }

void endChildFromHandler(long pid) {
    const pid_t child = static_cast<pid_t>(pid);
    // SIGKILL cannot be caught or ignored, so the wait below is not held up by the child's own
    // handlers.
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace fileplatform
