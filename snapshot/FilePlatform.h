// The few file and process calls that differ between POSIX systems and Windows.
#pragma once

#include <cstdio>
#include <string>

// Everything else about output files is portable C++ (std::filesystem for
// kinds, links, permissions and renames); only these need the system's own
// interface. Failures leave errno set.
namespace fileplatform {

// Creates `path` for writing, failing when anything of that name exists, so
// that a stranger's file or link is never taken over.
std::FILE* createNew(const std::string& path);

// Opens something that exists, such as a device or a FIFO, for writing,
// without creating or truncating anything.
std::FILE* openExisting(const std::string& path);

// Renames `from` to `to` only while nothing has the name `to`, failing
// with EEXIST otherwise: checking first and renaming after would let a file
// that appeared meanwhile be replaced.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// A file without a name, made in the directory its name will be in
// (Linux's O_TMPFILE): nothing shows in the directory while it is written,
// and a process that ends in any way, even killed outright, leaves nothing
// behind. The object's own handle keeps the file after the stream that
// writes it is closed; the file goes with the object unless it was given a
// name. Windows, and file systems that make no such files, have none.
class UnnamedFile {
public:
    UnnamedFile() = default;
    ~UnnamedFile() { release(); }
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // Makes one in `directory` and returns a stream that writes it; nullptr,
    // with errno, where the system or the file system makes none, or where
    // path() would not reach it (no /proc).
    std::FILE* create(const std::string& directory);
    // A path by which this process, or a child of it, opens the file while
    // it is held: for another program that writes it. Empty when none.
    std::string path() const;
    // Gives the held file the name `name`, in the directory it was made
    // in; fails with EEXIST when anything has that name, which stays.
    bool giveName(const std::string& name);
    // Lets the file go: gone, unless it was given a name.
    void release();

private:
    int handle = -1;
};

// Standard output, made to pass bytes through unchanged.
std::FILE* binaryStandardOutput();

// Makes a write to a pipe or FIFO that nobody reads any more fail (EPIPE),
// to be reported as any failed write is, instead of ending the process
// silently with SIGPIPE; a handler someone else installed stays.
void failWritesToClosedPipes();

// Tells apart the temporaries of processes writing beside the same target.
long processId();

// Runs `handler` when the process is interrupted (Ctrl-C, a request to
// terminate, a hang-up), for each of those signals that is still at its
// default action: one that a parent chose to ignore (nohup, a background
// job) stays ignored.
void onInterrupt(void (*handler)(int signalNumber));

// Removes a file from inside such a handler.
void removeFromHandler(const char* path);

// Ends a child process from inside such a handler, and waits for it.
void endChildFromHandler(long pid);

} // namespace fileplatform
