// What a running process holds open in a directory, for tests that act while an output is written.
#pragma once

#include <string>
#include <vector>

// Files under `dir` that process `pid` has open, named or not: a file
// without a name shows as "#<inode> (deleted)" in its directory.
std::vector<std::string> filesHeldUnder(int pid, const std::string& dir);

// The processes whose parent is `pid`.
std::vector<int> childrenOf(int pid);

// Waits, up to `seconds`, until process `pid` or, with `byChild`, one of
// its children holds at least `count` files under `dir`; whether it did.
bool waitUntilHeld(int pid, const std::string& dir, size_t count, double seconds,
                   bool byChild = false);

// Whether the file system of `dir` makes files without a name (Linux's
// O_TMPFILE), which only then a process killed outright leaves nothing of.
bool makesUnnamedFiles(const std::string& dir);
