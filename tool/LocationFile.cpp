// Reads a location file for --location: bounded in size, its numbers checked as the options' are.
#include "tool/LocationFile.h"

#include "fractal/precise/PreciseView.h"
#include "tool/DecimalOption.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// At most maxLocationFileBytes + 1 bytes, so that a larger file (or an
// endless device) shows itself without being read to its end.
bool readBounded(const std::string& path, std::string& text, std::string& why) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    while (text.size() <= maxLocationFileBytes) {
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

bool checkNumbers(const std::string& label, const Location& read, Location& location,
                  std::string& error) {
    if (!checkCoordinate(label + ": real", read.real, location.real, error) ||
        !checkCoordinate(label + ": imag", read.imag, location.imag, error) ||
        !checkZoom(label + ": zoom", read.zoom, location.zoom, error))
        return false;
    if (read.iterations > maxIterationLimit) {
        error = label + ": iterations " + std::to_string(read.iterations) +
                " is out of range 1 to " + std::to_string(maxIterationLimit);
        return false;
    }
    location.iterations = read.iterations;
    location.mode = read.mode;
    location.palette = read.palette;
    location.julia = read.julia;
    return !read.julia ||
           (checkCoordinate(label + ": julia", read.juliaReal, location.juliaReal, error) &&
            checkCoordinate(label + ": julia", read.juliaImag, location.juliaImag, error));
}

} // namespace

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      std::string& error) {
    LocationStyle dropped;
    return readLocationFile(label, path, location, dropped, error);
}

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      LocationStyle& style, std::string& error) {
    std::string text, why;
    if (!readBounded(path, text, why)) {
        error = label + ": cannot read " + path + ": " + why;
        return false;
    }
    if (text.size() > maxLocationFileBytes) {
        error = label + ": " + path + " is larger than " +
                std::to_string(maxLocationFileBytes >> 20) + " MiB, too large for a location";
        return false;
    }
    Location read;
    if (!parseLocation(text, read, style, why)) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}
