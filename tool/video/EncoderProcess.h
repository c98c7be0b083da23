// A video encoder such as ffmpeg run as a child process, fed its frames through its standard input.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The program is found on PATH and given its arguments one by one, never
// through a shell: a file name with spaces, quotes, $ or ; stays one
// argument and is never interpreted. Its standard output is discarded; its
// standard error is drained all along, so that it never blocks on it, and
// its last few KiB are kept to explain a failure.
//
// EncoderProcess.cpp implements it for POSIX systems and
// EncoderProcessWindows.cpp for Windows; the build takes one of them.
class EncoderProcess {
  public:
    EncoderProcess();
    ~EncoderProcess(); // abandons a child that still runs
    EncoderProcess(const EncoderProcess &) = delete;
    EncoderProcess &operator=(const EncoderProcess &) = delete;

    // Whether `program` is an executable file in a directory of PATH (on
    // Windows, also with .exe appended); a name with a directory in it is
    // taken as it is. Starts nothing.
    static bool available(const std::string &program);

    // Starts `program` with `args` (argv[0] excluded). False, with error(),
    // when it cannot be started, for instance when it is not available(),
    // or when a child started earlier still runs.
    bool start(const std::string &program, const std::vector<std::string> &args);

    // Writes all the bytes to the child's standard input. False when the
    // child no longer reads them (it ended or closed its input) or the write
    // failed; finish() then tells how it ended. A child that went away never
    // ends our process by SIGPIPE: on POSIX systems, starting one ignores
    // SIGPIPE process-wide unless someone installed a handler for it.
    bool write(const void *data, std::size_t bytes);

    // Closes the child's input, which is its end of file, and waits for it.
    // True when it exited with status 0 having taken all that was written;
    // otherwise error() says in one line how it ended and the last line it
    // wrote to standard error.
    bool finish();

    // Kills the child if it still runs and waits for it, for when our side
    // fails; error() stays as it is.
    void abandon();

    // Why the last step failed, in one line naming the program.
    const std::string &error() const { return failure; }

  private:
    struct Child; // the system's handles and the reader of standard error

    // Standard error is read on a thread of Child's into `tail`, which keeps
    // only its last bytes however much the child writes.
    static constexpr std::size_t tailBytes = 4096;
    static void keepTail(std::string &tail, const char *bytes, std::size_t count);
    // Ends error() with the last non-empty line of `tail`, if any.
    void explain(const std::string &howItEnded, const std::string &tail);

    std::unique_ptr<Child> child;
    std::string program;
    bool inputLost = false; // a write failed: the child did not take it all
    std::string failure;
};

inline void EncoderProcess::keepTail(std::string &tail, const char *bytes, std::size_t count) {
    tail.append(bytes, count);
    if (tail.size() > tailBytes)
        tail.erase(0, tail.size() - tailBytes);
}

// Carriage returns end lines too: ffmpeg redraws its progress line with
// them, and Windows programs end lines with CR LF.
inline void EncoderProcess::explain(const std::string &howItEnded, const std::string &tail) {
    failure = program + " " + howItEnded;
    const std::size_t last = tail.find_last_not_of("\r\n");
    if (last == std::string::npos)
        return;
    const std::size_t first = tail.find_last_of("\r\n", last);
    const std::size_t begin = first == std::string::npos ? 0 : first + 1;
    failure += ": " + tail.substr(begin, last + 1 - begin);
}
