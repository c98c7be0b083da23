// OpenEXR's byte streams over C stdio: fwrite, fread and 64-bit tell and seek.
#include "snapshot/ExrStdio.h"

#include <Iex.h>

#include <cerrno>
#include <cstring>

std::int64_t filePosition(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

bool seekFile(std::FILE* file, std::int64_t position, int whence) {
#ifdef _WIN32
    return _fseeki64(file, position, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(position), whence) == 0;
#endif
}

namespace {

std::string errnoText() { return errno != 0 ? std::strerror(errno) : "input/output error"; }

} // namespace

StdioOutput::StdioOutput(std::FILE* file) : Imf::OStream("EXR output"), file_(file) {}

void StdioOutput::fail(const std::string& why) {
    if (failure_.empty())
        failure_ = why;
    throw Iex::IoExc(failure_);
}

void StdioOutput::write(const char c[], int n) {
    // Once a write failed, later bytes would leave a hole: nothing more goes out.
    if (!failure_.empty())
        fail(failure_);
    errno = 0;
    const size_t count = static_cast<size_t>(n);
    if (std::fwrite(c, 1, count, file_) != count)
        fail(errnoText());
}

// OpenEXR's OutputFile destructor asks where the stream is outside its
// own try block, so that an exception from here would end the program. The
// failure is kept instead, for the writer to see after each call.
std::uint64_t StdioOutput::tellp() {
    errno = 0;
    const std::int64_t position = filePosition(file_);
    if (position < 0) {
        if (failure_.empty())
            failure_ = errnoText();
        return 0;
    }
    return static_cast<std::uint64_t>(position);
}

void StdioOutput::seekp(std::uint64_t pos) {
    if (!failure_.empty())
        fail(failure_);
    // The seek also pushes out what stdio buffered, so a full device can show here.
    errno = 0;
    if (!seekFile(file_, static_cast<std::int64_t>(pos), SEEK_SET))
        fail(errnoText());
}

StdioInput::StdioInput(std::FILE* file, const char* name) : Imf::IStream(name), file_(file) {}

void StdioInput::fail(const std::string& why) {
    if (failure_.empty())
        failure_ = why;
    throw Iex::InputExc(failure_);
}

bool StdioInput::read(char c[], int n) {
    errno = 0;
    const size_t count = static_cast<size_t>(n);
    if (std::fread(c, 1, count, file_) != count)
        fail(std::ferror(file_) ? errnoText() : "unexpected end of file");
    return !std::feof(file_);
}

std::uint64_t StdioInput::tellg() {
    errno = 0;
    const std::int64_t position = filePosition(file_);
    if (position < 0)
        fail(errnoText());
    return static_cast<std::uint64_t>(position);
}

void StdioInput::seekg(std::uint64_t pos) {
    errno = 0;
    if (!seekFile(file_, static_cast<std::int64_t>(pos), SEEK_SET))
        fail(errnoText());
}

void StdioInput::clear() { std::clearerr(file_); }
