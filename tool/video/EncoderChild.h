// The system calls behind EncoderProcess: finding, starting, feeding, waiting for and killing its child.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// EncoderProcessPosix.cpp implements these for POSIX systems and
// EncoderProcessWindows.cpp for Windows; the build takes one of them.
// Everything that reads the same on both, such as the messages, is in
// EncoderProcess.cpp.
namespace encoderchild {

// The system's handles for one child and the thread that drains its
// standard error.
struct Child;

// Frees what a child's handles hold once it has ended (end()).
struct Release {
    void operator()(Child* child) const;
};
using OwnedChild = std::unique_ptr<Child, Release>;

// Whether `program` would be found to start.
bool available(const std::string& program);

// Runs `program` with `args`, its standard input a pipe from us, its output
// discarded and its standard error drained into its tail; null with `why`
// (no program name in it) when it cannot be started.
OwnedChild start(const std::string& program, const std::vector<std::string>& args,
                 std::string& why);

// Writes all the bytes to the child's input; false with `why` once it no
// longer takes them.
bool write(Child& child, const void* data, std::size_t bytes, std::string& why);

// How a child ended, as end() found it.
struct Ending {
    bool waited = false; // false: waitFailure says why it could not be waited for
    std::string waitFailure;
    bool exitedWell = false; // it exited with status 0
    std::string how;         // "exited with status 1", "was killed by signal ..."
    std::string tail;        // the last bytes it wrote to standard error
};

// Closes its input, which is its end of file, and waits for it and for the
// last of its standard error.
Ending end(Child& child);

// Ends it at once, without waiting: end() follows.
void kill(Child& child);

// Standard error is kept in `tail` no longer than this, however much the
// child writes: enough for its last line.
constexpr std::size_t tailBytes = 4096;

inline void keepTail(std::string& tail, const char* bytes, std::size_t count) {
    tail.append(bytes, count);
    if (tail.size() > tailBytes)
        tail.erase(0, tail.size() - tailBytes);
}

} // namespace encoderchild
