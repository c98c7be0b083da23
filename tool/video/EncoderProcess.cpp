// A video encoder run as a child process: what every system shares, the messages above all.
#include "tool/video/EncoderProcess.h"

#include <utility>

// Runs one child at a time: start() fills `child`, write() feeds it, and finish() or abandon()
// ends it and empties the handle, so that another can start. A failing start(), write() or
// finish() leaves its reason in `failure`. A failed write also sets `inputLost`, which makes
// finish() fail whatever the exit status.
EncoderProcess::EncoderProcess() = default;

EncoderProcess::~EncoderProcess() { abandon(); }

bool EncoderProcess::available(const std::string& program) {
    return encoderchild::available(program);
}

bool EncoderProcess::start(const std::string& name, const std::vector<std::string>& args) {
    if (child) {
        failure = program + " still runs: cannot start " + name;
        return false;
    }
    program = name;
    // Left set by an earlier child, this would make finish() fail for the new one.
    inputLost = false;
    failure.clear();
    std::string why;
    child = encoderchild::start(name, args, why);
    if (!child) {
        failure = "cannot start " + name + ": " + why;
        return false;
    }
    return true;
}

bool EncoderProcess::write(const void* data, std::size_t bytes) {
    if (!child) {
        failure = "no encoder runs to take the frames";
        return false;
    }
    std::string why;
    if (encoderchild::write(*child, data, bytes, why))
        return true;
    // The child stays held, so that finish() can still collect how it ended.
    inputLost = true;
    failure = program + " no longer reads its input: " + why;
    return false;
}

bool EncoderProcess::finish() {
    if (!child) {
        failure = "no encoder runs to finish";
        return false;
    }
    const encoderchild::Ending ending = encoderchild::end(*child);
    // Released even when the wait failed, or the next start() would be refused.
    child.reset();
    if (!ending.waited) {
        failure = program + " could not be waited for: " + ending.waitFailure;
        return false;
    }
    if (ending.exitedWell && !inputLost)
        return true;
    explain(ending.how + (ending.exitedWell ? " before taking all its input" : ""), ending.tail);
    return false;
}

void EncoderProcess::abandon() {
    if (!child)
        return;
    encoderchild::kill(*child);
    // kill() does not wait, and the handles may be freed only after end().
    encoderchild::end(*child);
    child.reset();
}

// Carriage returns end lines too: ffmpeg redraws its progress line with
// them, and Windows programs end lines with CR LF.
void EncoderProcess::explain(const std::string& howItEnded, const std::string& tail) {
    failure = program + " " + howItEnded;
    const std::size_t last = tail.find_last_not_of("\r\n");
    if (last == std::string::npos)
        return;
    const std::size_t first = tail.find_last_of("\r\n", last);
    // For "a\rb\r\n", `last` is 2 and `first` 1, which leaves "b".
    const std::size_t begin = first == std::string::npos ? 0 : first + 1;
    failure += ": " + tail.substr(begin, last + 1 - begin);
}
