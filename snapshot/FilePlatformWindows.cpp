// The system-specific file and process calls on Windows, through the C runtime.
#include "snapshot/FilePlatform.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace fileplatform {

namespace {

// Names are converted as std::filesystem converts them everywhere else, so
// the file opened is the one that was inspected.
std::FILE* streamOf(const std::string& path, int flags) {
    int fd = -1;
    const std::filesystem::path native(path);
    if (_wsopen_s(&fd, native.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0)
        return nullptr;
    std::FILE* stream = _fdopen(fd, "wb");
    if (!stream)
        _close(fd);
    return stream;
}

} // namespace

std::FILE* createNew(const std::string& path) {
    return streamOf(path, _O_WRONLY | _O_CREAT | _O_EXCL);
}

std::FILE* openExisting(const std::string& path) { return streamOf(path, _O_WRONLY); }

// The C runtime's rename, unlike std::filesystem's, never replaces a file,
// but says EACCES where something has the name.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    const std::filesystem::path target(to);
    if (_wrename(std::filesystem::path(from).c_str(), target.c_str()) == 0)
        return true;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        errno = EEXIST;
    return false;
}

// Windows makes no file without a name: an output is staged under one.
std::FILE* UnnamedFile::create(const std::string&) {
    errno = ENOSYS;
    return nullptr;
}

std::string UnnamedFile::path() const { return ""; }

bool UnnamedFile::giveName(const std::string&) {
    errno = EBADF;
    return false;
}

void UnnamedFile::release() { handle = -1; }

std::FILE* binaryStandardOutput() {
    // Text mode would turn every newline byte of the PNG into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    return stdout;
}

// There is no SIGPIPE: such a write fails on its own.
void failWritesToClosedPipes() {}

long processId() { return static_cast<long>(_getpid()); }

// The C runtime raises SIGINT for Ctrl-C and SIGBREAK for Ctrl-Break and a
// closed console; there is no hang-up.
void onInterrupt(void (*handler)(int signalNumber)) {
    for (int s : {SIGINT, SIGTERM, SIGBREAK}) {
        void (*previous)(int) = std::signal(s, handler);
        if (previous != SIG_DFL)
            std::signal(s, previous);
    }
}

// The runtime calls a signal handler on a thread of its own, not inside the
// interrupted code, so converting the name here may allocate.
void removeFromHandler(const char* path) { _wunlink(std::filesystem::path(path).c_str()); }

void endChildFromHandler(long pid) {
    const HANDLE child =
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!child)
        return;
    TerminateProcess(child, 1);
    WaitForSingleObject(child, 5000);
    CloseHandle(child);
}

} // namespace fileplatform
