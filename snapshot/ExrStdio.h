// OpenEXR's byte streams over C stdio streams, which the callers open and close.
#pragma once

#include <ImfIO.h>

#include <cstdint>
#include <cstdio>
#include <string>

// OpenEXR reports a failed read or write only by an exception, and swallows
// the ones its OutputFile's destructor meets while it writes the line
// offsets. So each stream also keeps the first failure's reason (errno's
// text), which is what the caller is told whatever OpenEXR made of it, and
// which the writer checks after every call into OpenEXR.

// The stream must be seekable: OpenEXR goes back to fill in the line offsets
// once the last row is written.
class StdioOutput : public Imf::OStream {
public:
    explicit StdioOutput(std::FILE* file);

    void write(const char c[], int n) override;
    std::uint64_t tellp() override;
    void seekp(std::uint64_t pos) override;

    // Empty while every write and seek succeeded.
    const std::string& failure() const { return failure_; }

private:
    [[noreturn]] void fail(const std::string& why);

    std::FILE* file_;
    std::string failure_;
};

class StdioInput : public Imf::IStream {
public:
    StdioInput(std::FILE* file, const char* name);

    // All `n` bytes or an exception: a file that ends early is damaged.
    bool read(char c[], int n) override;
    std::uint64_t tellg() override;
    void seekg(std::uint64_t pos) override;
    void clear() override;

    const std::string& failure() const { return failure_; }

private:
    [[noreturn]] void fail(const std::string& why);

    std::FILE* file_;
    std::string failure_;
};

// Positions beyond 2 GiB, which `long` does not reach on Windows; -1 on failure.
std::int64_t filePosition(std::FILE* file);
bool seekFile(std::FILE* file, std::int64_t position, int whence);
