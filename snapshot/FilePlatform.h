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
