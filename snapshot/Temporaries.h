// The temporary files an interrupted process removes before it ends.
#pragma once

#include <string>

// A signal handler can reach only fixed storage, so the names are copied
// into a small table; a name that does not fit, or a full table, is only
// removed on an ordinary failure. One thread at a time may watch and forget.
namespace temporaries {

// Starts watching `path`; returns its slot, or -1 when it is not watched.
// The first call makes SIGINT, SIGTERM and SIGHUP remove every watched file
// and then end the process as the signal would have.
int watch(const std::string& path);

// Stops watching a slot that watch() returned; -1 is ignored.
void forget(int slot);

// Starts watching a child process that writes a watched file (an encoder):
// an interruption ends it, and waits for it, before the files are removed,
// so that it cannot write one of them again. Returns its slot, or -1.
int watchChild(long pid);

// Stops watching a slot that watchChild() returned, once the child has
// ended; -1 is ignored.
void forgetChild(int slot);

} // namespace temporaries
