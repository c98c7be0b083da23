// A video encoder such as ffmpeg run as a child process, fed its frames through its standard input.
#pragma once

#include "tool/video/EncoderChild.h"

#include <cstddef>
#include <string>
#include <vector>

// The program is found on PATH and given its arguments one by one, never
// through a shell: a file name with spaces, quotes, $ or ; stays one
// argument and is never interpreted. Its standard output is discarded; its
// standard error is drained all along, so that it never blocks on it, and
// its last few KiB are kept to explain a failure.
//
// EncoderProcess.cpp holds what every system shares; the system calls
// behind it are EncoderChild.h's.
class EncoderProcess {
public:
    EncoderProcess();
    ~EncoderProcess(); // abandons a child that still runs
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Whether `program` is an executable file in a directory of PATH (on
    // Windows, also with .exe appended); a name with a directory in it is
    // taken as it is. Starts nothing.
    static bool available(const std::string& program);

    // Starts `program` with `args` (argv[0] excluded). False, with error(),
    // when it cannot be started, for instance when it is not available(),
    // or when a child started earlier still runs.
    bool start(const std::string& program, const std::vector<std::string>& args);

    // Writes all the bytes to the child's standard input. False when the
    // child no longer reads them (it ended or closed its input) or the write
    // failed; finish() then tells how it ended. A child that went away never
    // ends our process by SIGPIPE: on POSIX systems, starting one ignores
    // SIGPIPE process-wide unless someone installed a handler for it.
    bool write(const void* data, std::size_t bytes);

    // Closes the child's input, which is its end of file, and waits for it.
    // True when it exited with status 0 having taken all that was written;
    // otherwise error() says in one line how it ended and the last line it
    // wrote to standard error.
    bool finish();

    // Kills the child if it still runs and waits for it, for when our side
    // fails; error() stays as it is.
    void abandon();

    // Why the last step failed, in one line naming the program.
    const std::string& error() const { return failure; }

private:
    // Ends error() with the last non-empty line of `tail`, if any.
    void explain(const std::string& howItEnded, const std::string& tail);

    encoderchild::OwnedChild child;
    std::string program;
    bool inputLost = false; // a write failed: the child did not take it all
    std::string failure;
};
