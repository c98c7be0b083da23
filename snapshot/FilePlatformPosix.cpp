// The system-specific file and process calls on POSIX systems.
#include "snapshot/FilePlatform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // Where the file system cannot rename so (NFS), a second link, which
    // never replaces either, does it in two steps.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

#ifdef O_TMPFILE

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Naming the file and handing it to another program both go through
// path(), so a file it does not reach (no /proc mounted) is of no use.
std::FILE* UnnamedFile::create(const std::string& directory) {
    release();
    handle = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (handle < 0)
        return nullptr;
    struct stat held {
    }, reached{};
    if (fstat(handle, &held) != 0 || stat(path().c_str(), &reached) != 0 ||
        !sameFile(held, reached)) {
        release();
        errno = EOPNOTSUPP;
        return nullptr;
    }
    // A stream of its own, so that closing it, which shows a late write
    // failure, leaves the file held.
    std::FILE* stream = streamOf(fcntl(handle, F_DUPFD_CLOEXEC, 0));
    if (!stream) {
        const int why = errno;
        release();
        errno = why;
    }
    return stream;
}

// Our process id rather than "self", which would be the child's own.
std::string UnnamedFile::path() const {
    if (handle < 0)
        return "";
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(handle);
}

// linkat's AT_EMPTY_PATH would take the handle itself, but only with a
// privilege most users lack; through /proc, anyone may.
bool UnnamedFile::giveName(const std::string& name) {
    if (handle < 0) {
        errno = EBADF;
        return false;
    }
    return linkat(AT_FDCWD, path().c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

#else

std::FILE* UnnamedFile::create(const std::string&) {
    errno = EOPNOTSUPP;
    return nullptr;
}

std::string UnnamedFile::path() const { return ""; }

bool UnnamedFile::giveName(const std::string&) {
    errno = EBADF;
    return false;
}

#endif

void UnnamedFile::release() {
    if (handle >= 0)
        close(handle);
    handle = -1;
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
