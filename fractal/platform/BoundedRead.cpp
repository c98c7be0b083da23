// A file read whole, up to a bound: outside input that may be huge, or an endless device.
#include "fractal/platform/BoundedRead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool readBounded(const std::string& path, std::size_t maxBytes, std::string& text,
                 std::string& why) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    while (text.size() <= maxBytes) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(file.get())) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}
